// Prepended (--pre-js) to the web build's programs that run under node: they see the environment of
// the node process, as a native program sees its own (HOME, XDG_DATA_HOME, TMPDIR, TRIMLINE_DATA, the
// locale variables), in place of emscripten's made-up one.
Module['preRun'] = Module['preRun'] || [];
Module['preRun'].push(function () {
  for (var name in process.env) ENV[name] = process.env[name];
});
