#!/usr/bin/env bash
# Lists log lines whose text does not start with its module's prefix ("SAVE: ...", see CONVENTIONS.md).
# The game's own fixed messages, whose wording is part of the game, are let through by name below.
# Exit 1 when any line lacks a prefix.
set -euo pipefail
cd "$(dirname "$0")/.."

exec perl -0777 -e '
  my @fixed = (
    qr/^Too many \(/,                 # the singleton check
    qr/^Save was not created\./,      # the state registry
    qr/^Could not resolve all Firebase dependencies/,  # the analytics start-up check
    qr/^CANVAS NOT FOUND!/,          # the banner zone without its canvas
    qr/^<color=/,                     # analytics lines, green rich text
    qr/^\[Analytic\]_/,
    qr/^[^\x00-\x7f]/,                # the localization messages (Russian)
    qr/^\{\}: /,                       # the prefix comes from the caller (Engine::Guarded)
  );
  my $bad = 0;
  for my $file (@ARGV) {
    open(my $fh, "<", $file) or die "$file: $!";
    my $text = <$fh>;
    while ($text =~ /\bLog::(?:Info|Warning|Error)\(\s*"((?:[^"\\]|\\.)*)"/g) {
      my $message = $1;
      next if $message =~ /^[A-Z][A-Z0-9_]*: /;
      next if grep { $message =~ $_ } @fixed;
      my $line = 1 + (substr($text, 0, $-[0]) =~ tr/\n//);
      print "$file:$line: \"$message\"\n";
      $bad = 1;
    }
  }
  if ($bad) { print STDERR "check-log-prefixes: the lines above need their module prefix (CONVENTIONS.md)\n"; exit 1 }
  print "check-log-prefixes: every log line has its prefix\n";
' $(git ls-files 'engine/*.cpp' 'engine/*.hpp' 'game/*.cpp' 'game/*.hpp' 'app/*.cpp' 'app/*.hpp' \
                'backends/*.cpp' 'backends/*.hpp' 'services/*.cpp' 'services/*.hpp')
