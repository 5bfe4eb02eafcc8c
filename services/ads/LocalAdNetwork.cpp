#include "services/ads/LocalAdNetwork.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <type_traits>
#include <vector>

#include "engine/core/Log.hpp"
#include "engine/core/Random.hpp"

namespace Services {

namespace LocalAds {
class Banner;
}

// The shared state of the network. The schedule and the stepped clock are guarded by `mutex` (the
// worker reads them); everything else belongs to the main thread, where the adverts' calls and the
// drained callbacks run.
struct LocalAdNetwork::Core {
    // One pending delivery. `due` is in seconds on the clock that Now reads. `order` is unique, so
    // it breaks ties between equal times and also serves as the ticket given to the delivery tap
    // and to Deliver.
    struct Entry {
        double due;
        std::uint64_t order;
        std::function<void()> deliver;  // runs on the main thread, from the queue
    };
    // The one advert on the screen. Deliveries scheduled for a show carry its `id` and compare it
    // before acting, so a leftover from an earlier show cannot touch a later one.
    struct Showing {
        std::uint64_t id = 0;
        ShowingAd view;
        double countdownEnd = 0.0;
        std::function<void(Core&)> finish;  // takes it off the screen and reports the close
    };

    // `random` takes its seed from the member `config`, not from `c`, which has been moved from by
    // then. This relies on `config` being declared before `random`.
    Core(MainThreadQueue& q, AdsConfig c, Options o)
        : queue(q), config(std::move(c)), options(std::move(o)), random(config.network.seed) {}

    // Held by reference, so the queue must outlive the network; in threaded mode the worker posts
    // to it until it is joined.
    MainThreadQueue& queue;

    mutable std::mutex mutex;
    std::condition_variable wake;
    std::vector<Entry> schedule;  // a heap on (due, order)
    std::uint64_t nextOrder = 0;
    double steppedNow = 0.0;
    // Set under `mutex` by the network's destructor to end RunWorker.
    bool stopping = false;

    AdsConfig config;
    Options options;
    Engine::Random random;
    RequestConfiguration requestConfiguration;
    bool mediationStarted = false;
    std::optional<Showing> showing;
    // Incremented before use, so the first show gets id 1 and an advert whose show id is 0 has
    // never been on the screen.
    std::uint64_t nextShowId = 0;
    std::size_t nextAdvert = 0;
    std::vector<std::weak_ptr<LocalAds::Banner>> banners;  // for the banner strip
    // Guarded by `mutex`: the worker copies it into each posted delivery, which runs it on the main thread.
    std::shared_ptr<const std::function<void(std::uint64_t)>> deliveryTap;
    std::function<void()> closeTap;  // main thread only

    // Outside threaded mode this locks `mutex`, which is not recursive, so it must not be called
    // with the mutex held. Scripted mode reads the stepped clock too.
    double Now() const {
        if (options.delivery == Delivery::Threaded)
            return options.clock();
        std::lock_guard lock(mutex);
        return steppedNow;
    }

    // A draw that comes true with chance `p`: never for 0, always for 1.
    bool Chance(float p) { return Engine::Random::UnitFromBits(random.NextUInt()) * (1.0 - 1e-9) < p; }

    // Schedules `deliver` for time `due`; a time already reached means as soon as possible, but
    // still not inside this call. It locks `mutex`, so callers must not hold it.
    void At(double due, std::function<void()> deliver) {
        {
            std::lock_guard lock(mutex);
            schedule.push_back({due, nextOrder++, std::move(deliver)});
            std::push_heap(schedule.begin(), schedule.end(), Later);
        }
        // Wakes the worker, which may be sleeping towards a later entry. In the other modes nobody
        // waits on it and the call has no effect.
        wake.notify_one();
    }

    // Standard heaps keep the greatest element in front, so the comparison is reversed to bring
    // the earliest entry there. Entries (2.0, 0), (1.0, 1) and (1.0, 2) come out with orders 1, 2,
    // 0: by time first, then in the order they were scheduled.
    static bool Later(const Entry& a, const Entry& b) {
        return a.due != b.due ? a.due > b.due : a.order > b.order;
    }

    // The queue's work for one delivery: the tap hears its ticket as it runs. Called with `mutex` held.
    std::function<void()> Tapped(Entry&& entry) {
        if (!deliveryTap)
            return std::move(entry.deliver);
        // The delivery shares ownership of the tap it was given, so a tap replaced after posting
        // still hears the deliveries posted before. The tap may hold an empty function, hence the
        // second test when it runs.
        return [tap = deliveryTap, ticket = entry.order, deliver = std::move(entry.deliver)]() {
            if (*tap)
                (*tap)(ticket);
            deliver();
        };
    }

    // Posts what is due at `now`, in schedule order. Called with `lock` held; posts after letting go.
    void PostDue(double now, std::unique_lock<std::mutex>& lock) {
        // In scripted mode time passing releases nothing; entries stay on the schedule until
        // Deliver names their ticket.
        if (options.delivery == Delivery::Scripted)
            return;
        std::vector<std::function<void()>> due;
        while (!schedule.empty() && schedule.front().due <= now) {
            // pop_heap moves the earliest entry to the back of the vector, where it can be moved
            // out and removed without disturbing the rest of the heap.
            std::pop_heap(schedule.begin(), schedule.end(), Later);
            due.push_back(Tapped(std::move(schedule.back())));
            schedule.pop_back();
        }
        if (due.empty())
            return;
        lock.unlock();
        for (auto& d : due)
            queue.Post(std::move(d));
        // Callers go on reading guarded state after the return, so the lock is taken again.
        // Whatever they read before the call may have changed in between.
        lock.lock();
    }

    void RunWorker() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            // A caller-supplied clock runs here on the worker with `mutex` held, while Now calls
            // it on the main thread without the mutex. It must therefore tolerate both threads and
            // must not schedule anything.
            const double now = options.clock();
            PostDue(now, lock);
            // PostDue may have released the mutex, and the destructor may have set `stopping` and
            // sent its wake-up meanwhile. Without this second test the worker would miss that
            // signal and sleep a full step before leaving.
            if (stopping)
                break;
            // The clock is the caller's, so sleep in short steps rather than until a time point of ours.
            double wait = 0.05;
            // Sleeps until the next entry is due, within 0.5 to 50 milliseconds. An entry 0.2 s
            // away gives 0.05 and another look at the clock, one 0.01 s away gives 0.01, and one
            // that came due just now gives 0.0005 rather than a zero or negative wait.
            if (!schedule.empty())
                wait = std::clamp(schedule.front().due - now, 0.0005, 0.05);
            wake.wait_for(lock, std::chrono::duration<double>(wait));
        }
    }

    // Tells whether `unitId` is configured for this format on either platform, so both platforms'
    // ids work here. When no id is configured for the format, any unit is accepted; once one is,
    // an empty `unitId` is refused.
    bool KnownUnit(AdFormat format, const std::string& unitId) const {
        std::vector<const std::string*> ids;
        for (const AdUnitIds* p : {&config.android, &config.ios}) {
            switch (format) {
                case AdFormat::Banner:
                    ids.push_back(&p->bannerId);
                    break;
                case AdFormat::Interstitial:
                    ids.push_back(&p->interId);
                    ids.push_back(&p->startId);
                    break;
                case AdFormat::Rewarded:
                    ids.push_back(&p->rewardId);
                    break;
            }
        }
        bool anyConfigured = false;
        for (const std::string* id : ids) {
            if (!id->empty())
                anyConfigured = true;
            if (!id->empty() && *id == unitId)
                return true;
        }
        return !anyConfigured;
    }

    // The outcome of one load, drawn when the load starts: no error means an advert.
    std::optional<AdError> DrawLoad(AdFormat format, const std::string& unitId) {
        // Both draws are made before anything is tested, so each load uses up two draws whatever
        // its outcome, and a seed gives the same sequence for later loads. An unknown unit
        // outranks a failure, and a failure outranks no fill: with loadFail 0.1 and fill 0.8 a
        // known unit gets an advert with chance 0.9 * 0.8 = 0.72.
        const bool failed = Chance(config.network.loadFail);
        const bool filled = Chance(config.network.fill);
        if (!KnownUnit(format, unitId))
            return AdError{
                AdError::InvalidRequest,
                "Invalid request: no " + std::string(AdFormatName(format)) + " unit \"" + unitId + "\"."};
        if (failed)
            return AdError{AdError::NetworkError, "Network error: the house advert server did not answer."};
        if (!filled)
            return AdError{AdError::NoFill, "No fill."};
        return std::nullopt;
    }

    // Serves the list in rotation: three adverts come as 0, 1, 2, 0. The empty list is answered
    // first because the remainder below would divide by zero. Show calls this only for a show that
    // reaches the screen, so failed shows do not use up a turn.
    HouseAdvert NextAdvert() {
        if (config.houseAdverts.empty())
            return {"Trimline", ""};
        return config.houseAdverts[nextAdvert++ % config.houseAdverts.size()];
    }
};

namespace LocalAds {

using Core = LocalAdNetwork::Core;

// What every advert object of the network has: its unit, the network (weakly: adverts may outlive
// it) and whether it was destroyed.
class AdBase {
protected:
    AdBase(std::weak_ptr<Core> core, AdFormat format, std::string unitId)
        : _core(std::move(core)), _format(format), _unitId(std::move(unitId)) {}

    // The network, or nullptr (with a log line) when it is gone or the advert was destroyed.
    std::shared_ptr<Core> Network(const char* what) const {
        // A call on a destroyed advert is ignored silently; only a vanished network is logged.
        if (_destroyed)
            return nullptr;
        auto core = _core.lock();
        if (!core)
            Engine::Log::Warning("ADS: {} of {} \"{}\" ignored: the ad network has shut down", what,
                                 AdFormatName(_format), _unitId);
        return core;
    }

    // Posts `deliver` for `self` after `delay`; it runs only if the advert and the network still live
    // and the advert was not destroyed by then.
    template <class Self, class F>
    static void Later(Core& core, const std::shared_ptr<Self>& self, double delay, F deliver) {
        // Weak on both sides: the entry sits inside the Core's own schedule, so a shared handle to
        // the Core would keep it alive through itself, and one to the advert would delay its
        // destruction until delivery.
        std::weak_ptr<Core> weakCore = self->_core;
        std::weak_ptr<Self> weakSelf = self;
        core.At(core.Now() + delay, [weakCore, weakSelf, deliver = std::move(deliver)]() {
            // The locked handles keep the advert and the Core alive while `deliver` runs, even if
            // an event handler drops the last outside handle to the advert.
            auto c = weakCore.lock();
            auto s = weakSelf.lock();
            if (c && s && !s->_destroyed)
                deliver(*c, *s);
        });
    }

    std::weak_ptr<Core> _core;
    AdFormat _format;
    std::string _unitId;
    bool _destroyed = false;
    // True from an accepted LoadAd until its delivery runs, so at most one load per advert is
    // pending.
    bool _loading = false;
};

// A banner that has only state and no picture: the network reports the height of the one on screen
// through BannerStripHeight.
class Banner final : public IBannerView, public AdBase, public std::enable_shared_from_this<Banner> {
public:
    Banner(std::weak_ptr<Core> core, std::string unitId, AdSize size, AdPosition position)
        : AdBase(std::move(core), AdFormat::Banner, std::move(unitId)), _size(size), _position(position) {}

    void LoadAd(const AdRequest&) override {
        auto core = Network("LoadAd");
        if (!core)
            return;
        if (_loading) {
            Engine::Log::Warning("ADS: banner \"{}\" is already loading; the second LoadAd is ignored",
                                 _unitId);
            return;
        }
        _loading = true;
        // The outcome is fixed now, but the height is worked out at delivery, so a screen change
        // during the latency counts. A failed reload leaves the earlier height, and a banner
        // already on screen stays there.
        auto outcome = core->DrawLoad(_format, _unitId);
        Later(*core, shared_from_this(), core->config.network.latency, [outcome](Core& c, Banner& self) {
            self._loading = false;
            if (outcome) {
                self.OnAdFailedToLoad.Invoke(*outcome);
                return;
            }
            self._heightPx = self.HeightFor(c);
            self.OnAdLoaded.Invoke();
        });
    }
    void Show() override { _visible = !_destroyed; }
    void Hide() override { _visible = false; }
    // A load still pending is dropped by the destroyed test in Later, so no event follows.
    void Destroy() override {
        _destroyed = true;
        _visible = false;
    }
    float GetHeightInPixels() const override { return _destroyed ? 0.0f : _heightPx; }

    bool OnScreen() const { return !_destroyed && _visible && _heightPx > 0.0f; }
    AdPosition Position() const { return _position; }

private:
    // The anchored adaptive banner keeps the standard banner's proportion (320 x 50) for the width,
    // within 50 to 90 density-independent pixels of height.
    float HeightFor(const Core& c) const {
        // 160 dots per inch is the density at which one density-independent pixel is one screen
        // pixel; it stands in when the density is unset or not positive.
        const float dpi = c.options.screenDpi > 0.0f ? c.options.screenDpi : 160.0f;
        double heightDp = _size.heightDp;
        if (_size.kind == AdSize::Kind::AnchoredAdaptive) {
            const double widthDp =
                _size.widthDp == AdSize::FullWidth ? c.options.screenSize.x * 160.0 / dpi : _size.widthDp;
            // On a screen 1080 pixels wide at 420 dpi the full width is about 411 units, which
            // gives 64 units of height and 64 * 420 / 160 = 168 pixels. The lower bound holds up
            // to a width of about 320 units, the upper from about 576.
            heightDp = std::clamp(std::round(widthDp * 50.0 / 320.0), 50.0, 90.0);
        }
        return static_cast<float>(std::round(heightDp * dpi / 160.0));
    }

    AdSize _size;
    AdPosition _position;
    bool _visible = true;  // a banner shows itself once loaded, until hidden
    float _heightPx = 0.0f;
};

// Interstitial and rewarded adverts share this code; only the format and the reward step differ,
// chosen at compile time by the interface.
template <class Interface>
class FullScreenAd final : public Interface,
                           public AdBase,
                           public std::enable_shared_from_this<FullScreenAd<Interface>> {
    static constexpr bool Rewarded = std::is_same_v<Interface, IRewardedAd>;

public:
    FullScreenAd(std::weak_ptr<Core> core, std::string unitId)
        : AdBase(std::move(core), Rewarded ? AdFormat::Rewarded : AdFormat::Interstitial, std::move(unitId)) {
    }

    void LoadAd(const AdRequest&) override {
        auto core = Network("LoadAd");
        if (!core)
            return;
        if (_loading) {
            Engine::Log::Warning("ADS: {} \"{}\" is already loading; the second LoadAd is ignored",
                                 AdFormatName(_format), _unitId);
            return;
        }
        _loading = true;
        // A reload gives up an advert that was already loaded, even if the new load then fails.
        _loaded = false;
        auto outcome = core->DrawLoad(_format, _unitId);
        Later(*core, this->shared_from_this(), core->config.network.latency,
              [outcome](Core&, FullScreenAd& self) {
                  // Both flags are settled before the event, so a handler can call Show or LoadAd
                  // straight away.
                  self._loading = false;
                  self._loaded = !outcome;
                  if (outcome)
                      self.OnAdFailedToLoad.Invoke(*outcome);
                  else
                      self.OnAdLoaded.Invoke();
              });
    }

    bool IsLoaded() const override { return _loaded && !_destroyed; }

    bool Show() override {
        if (!IsLoaded())
            return false;
        auto core = Network("Show");
        if (!core)
            return false;
        // The loaded advert is spent here, before the outcome is known, so a failed show also
        // needs a new load.
        _loaded = false;
        // Every show draws the same three times, so one fault never shifts the draws of the next.
        const LocalAdSettings& s = core->config.network;
        const bool fails = core->Chance(s.showFail);
        const bool skipped = core->Chance(s.skip);
        const bool twice = core->Chance(s.duplicateClose);
        auto self = this->shared_from_this();
        // There is one screen slot, so a second advert fails while another is showing. Show still
        // returns true, and the error arrives as an event.
        if (fails || core->showing) {
            const AdError error = fails ? AdError{AdError::InternalError, "The advert could not be shown."}
                                        : AdError{AdError::NotReady, "Another advert is on the screen."};
            Later(*core, self, 0.0, [error](Core&, FullScreenAd& ad) { ad.OnAdFailedToShow.Invoke(error); });
            return true;
        }

        const double now = core->Now();
        Core::Showing showing;
        showing.id = ++core->nextShowId;
        showing.view.format = _format;
        showing.view.unitId = _unitId;
        showing.view.advert = core->NextAdvert();
        showing.view.testAd = !core->requestConfiguration.testDeviceIds.empty();
        showing.countdownEnd = now + s.countdown;
        const std::uint64_t id = showing.id;
        // The slot belongs to the Core, so it holds the advert weakly and does not keep it alive.
        // `finish` receives the Core as an argument for the same reason: a stored handle would
        // make a cycle.
        showing.finish = [weak = std::weak_ptr<FullScreenAd>(self), id](Core& c) {
            if (auto ad = weak.lock())
                ad->Finish(c, id);
            else
                c.showing.reset();
        };
        core->showing = std::move(showing);
        _showId = id;
        _closesTwice = twice;

        // Skipped if the show has already ended by the time this runs, so no opening is reported
        // for an advert that has left the screen.
        Later(*core, self, 0.0, [id](Core& c, FullScreenAd& ad) {
            if (c.showing && c.showing->id == id)
                ad.OnAdOpening.Invoke();
        });
        // With a 5 s countdown the skip comes at 2.5 s. It empties the slot, so the countdown
        // delivery below finds its id gone and grants no reward.
        if (skipped) {
            // The player closes it halfway through the countdown: before any reward.
            Later(*core, self, s.countdown * 0.5, [id](Core& c, FullScreenAd& ad) { ad.Finish(c, id); });
        }
        // Copied because `s` refers to the live settings, which SetSettings may replace before the
        // countdown ends.
        const double autoClose = s.autoClose;
        Later(*core, self, s.countdown, [id, autoClose](Core& c, FullScreenAd& ad) {
            if (!c.showing || c.showing->id != id)
                return;
            // The view is updated before the reward event, so a handler that asks for the showing
            // advert sees the close button and the granted reward.
            c.showing->view.closeAvailable = true;
            if constexpr (Rewarded) {
                c.showing->view.rewardGranted = true;
                ad.OnUserEarnedReward.Invoke(Reward{"coins", 1.0});
            }
            // The delay counts from the end of the countdown: a countdown of 5 and an auto-close
            // of 2 close the advert 7 s after Show. Zero closes it at the next delivery, and a
            // negative value leaves it up until Close or ScriptedClose.
            if (autoClose >= 0.0)
                Later(c, ad.shared_from_this(), autoClose,
                      [id](Core& c2, FullScreenAd& a) { a.Finish(c2, id); });
        });
        return true;
    }

    void Destroy() override {
        if (_destroyed)
            return;
        _destroyed = true;
        _loaded = false;
        // The id test keeps this advert from clearing a slot that now belongs to another one. The
        // slot is emptied without Finish, so no close is reported.
        if (auto core = _core.lock(); core && core->showing && core->showing->id == _showId)
            core->showing.reset();
    }

    ~FullScreenAd() override {
        // An advert dropped while on the screen leaves it.
        if (auto core = _core.lock(); core && _showId != 0 && core->showing && core->showing->id == _showId)
            core->showing.reset();
    }

    // Takes advert `id` off the screen and reports the close (twice under the duplicate-close fault).
    void Finish(Core& core, std::uint64_t id) {
        // A skip, an auto-close and a close request can all reach this for the same show; the
        // first empties the slot and the others stop here.
        if (!core.showing || core.showing->id != id)
            return;
        // The slot is freed before the close is reported, so a handler of OnAdClosed can show the
        // next advert. Each report is its own delivery, and a duplicate is dropped if the advert
        // is destroyed in between.
        core.showing.reset();
        const int times = _closesTwice ? 2 : 1;
        for (int i = 0; i < times; ++i)
            Later(core, this->shared_from_this(), 0.0,
                  [](Core&, FullScreenAd& ad) { ad.OnAdClosed.Invoke(); });
    }

    std::uint64_t ShowId() const { return _showId; }

private:
    bool _loaded = false;
    std::uint64_t _showId = 0;
    bool _closesTwice = false;
};

}  // namespace LocalAds

LocalAdNetwork::LocalAdNetwork(MainThreadQueue& queue, AdsConfig config, Options options) {
    // The default clock counts seconds from the network's construction. The stepped modes do not
    // need one.
    if (options.delivery == Delivery::Threaded && !options.clock) {
        const auto start = std::chrono::steady_clock::now();
        options.clock = [start]() {
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        };
    }
#if !TRIMLINE_HAS_THREADS
    if (options.delivery == Delivery::Threaded) {
        Engine::Log::Warning("ADS: this build has no threads; the local ad network is stepped on the frame clock");
        options.delivery = Delivery::Stepped;
    }
#endif
    // The mode must be final by now, since the Core keeps its own copy of the options and each
    // later decision reads that copy.
    _core = std::make_shared<Core>(queue, std::move(config), std::move(options));
    if (_core->options.delivery == Delivery::Threaded)
        _worker = std::thread([core = _core.get()]() { core->RunWorker(); });
}

// Stops and joins the worker before the members are released, because the worker uses the Core
// through a plain pointer. Entries still scheduled are discarded unrun, and deliveries already
// posted find the Core gone and do nothing.
LocalAdNetwork::~LocalAdNetwork() {
    if (_worker.joinable()) {
        {
            // Changing the flag under the mutex keeps the worker from testing it, missing the
            // change and then sleeping through the wake-up.
            std::lock_guard lock(_core->mutex);
            _core->stopping = true;
        }
        _core->wake.notify_all();
        _worker.join();
    }
}

void LocalAdNetwork::Initialize(std::function<void(const InitializationStatus&)> onComplete) {
    std::weak_ptr<Core> weak = _core;
    // Due at once, yet still sent through the schedule, so `onComplete` does not run inside this
    // call. The status is built at delivery, so mediation started after Initialize but before then
    // is listed too.
    _core->At(_core->Now(), [weak, onComplete = std::move(onComplete)]() {
        auto core = weak.lock();
        if (!core || !onComplete)
            return;
        InitializationStatus status;
        status.adapters.push_back({"LocalAdNetwork", true, "house adverts"});
        if (core->mediationStarted)
            status.adapters.push_back({"LocalMediation", true, "mediated house adverts"});
        onComplete(status);
    });
}

void LocalAdNetwork::InitializeMediation() {
    _core->mediationStarted = true;
}

// Show reads this configuration, not LoadAd: an advert is marked as a test advert if any test
// device is listed when it goes on screen.
void LocalAdNetwork::SetRequestConfiguration(const RequestConfiguration& configuration) {
    _core->requestConfiguration = configuration;
}

const RequestConfiguration& LocalAdNetwork::GetRequestConfiguration() const {
    return _core->requestConfiguration;
}

std::shared_ptr<IBannerView> LocalAdNetwork::CreateBanner(const std::string& unitId, AdSize size,
                                                          AdPosition position) {
    auto banner = std::make_shared<LocalAds::Banner>(_core, unitId, size, position);
    // Forgets banners whose last handle is gone, so the list does not grow with each banner ever
    // made. Destroyed banners that are still held stay listed, and OnScreen filters them out.
    std::erase_if(_core->banners, [](const auto& w) { return w.expired(); });
    _core->banners.push_back(banner);
    return banner;
}

std::shared_ptr<IInterstitialAd> LocalAdNetwork::CreateInterstitial(const std::string& unitId) {
    return std::make_shared<LocalAds::FullScreenAd<IInterstitialAd>>(_core, unitId);
}

std::shared_ptr<IRewardedAd> LocalAdNetwork::CreateRewardedAd(const std::string& unitId) {
    return std::make_shared<LocalAds::FullScreenAd<IRewardedAd>>(_core, unitId);
}

// Moves the stepped clock on and posts what has come due; the work itself runs when the queue is
// drained. In scripted mode only the clock moves.
void LocalAdNetwork::Advance(double seconds) {
    if (_core->options.delivery == Delivery::Threaded)
        return;
    std::unique_lock lock(_core->mutex);
    // The clock never runs backwards. A zero or negative step still posts entries that are already
    // due.
    if (seconds > 0.0)
        _core->steppedNow += seconds;
    _core->PostDue(_core->steppedNow, lock);
}

void LocalAdNetwork::SetDeliveryTap(std::function<void(std::uint64_t ticket)> tap) {
    // Always a fresh object, so deliveries that share the earlier tap are not changed under way.
    // An empty `tap` turns the calls off for deliveries taken from the schedule afterwards.
    auto shared = std::make_shared<const std::function<void(std::uint64_t)>>(std::move(tap));
    std::lock_guard lock(_core->mutex);
    _core->deliveryTap = std::move(shared);
}

void LocalAdNetwork::SetCloseTap(std::function<void()> tap) {
    _core->closeTap = std::move(tap);
}

// Runs one scheduled delivery at once on the calling thread, whatever its due time and without the
// queue, so it belongs on the main thread. Returns false when the ticket is unknown or has already
// left the schedule.
bool LocalAdNetwork::Deliver(std::uint64_t ticket) {
    std::function<void()> work;
    {
        std::lock_guard lock(_core->mutex);
        auto& schedule = _core->schedule;
        const auto found = std::find_if(schedule.begin(), schedule.end(),
                                        [ticket](const Core::Entry& e) { return e.order == ticket; });
        if (found == schedule.end())
            return false;
        Core::Entry entry = std::move(*found);
        schedule.erase(found);
        // Erasing from the middle breaks the heap order, so the heap is rebuilt.
        std::make_heap(schedule.begin(), schedule.end(), Core::Later);
        work = _core->Tapped(std::move(entry));
    }
    // Run with the mutex released, since the work may raise events whose handlers load or show
    // adverts, and that locks it again.
    work();
    return true;
}

double LocalAdNetwork::Now() const {
    return _core->Now();
}

const LocalAdSettings& LocalAdNetwork::Settings() const {
    return _core->config.network;
}

// Restarts the draws from the seed, so setting the same settings again repeats the same sequence.
// Loads and shows already under way keep the outcomes they drew.
void LocalAdNetwork::SetSettings(const LocalAdSettings& settings) {
    _core->config.network = settings;
    _core->random.SetSeed(settings.seed);
}

// Used by banners that finish loading from now on; a banner already loaded keeps its height.
void LocalAdNetwork::SetScreen(glm::ivec2 size, float dpi) {
    _core->options.screenSize = size;
    _core->options.screenDpi = dpi;
}

std::optional<LocalAdNetwork::ShowingAd> LocalAdNetwork::GetShowingAd() const {
    if (!_core->showing)
        return std::nullopt;
    ShowingAd view = _core->showing->view;
    // Worked out on request and held at zero once the countdown is over: an end at 12.0 read at
    // 9.5 leaves 2.5 s.
    view.countdownLeft = std::max(0.0, _core->showing->countdownEnd - _core->Now());
    return view;
}

// The player's close button. Scripted mode refuses it, so there a close comes through
// ScriptedClose instead.
bool LocalAdNetwork::Close() {
    if (_core->options.delivery == Delivery::Scripted)
        return false;
    return ScriptedClose();
}

bool LocalAdNetwork::ScriptedClose() {
    if (!_core->showing || !_core->showing->view.closeAvailable)
        return false;
    // A copy, because finishing empties the slot and would destroy the stored function while it is
    // still running.
    auto finish = _core->showing->finish;
    finish(*_core);
    // Called after the close events have been scheduled. Skips and auto-closes go straight to
    // Finish and do not reach this tap.
    if (_core->closeTap)
        _core->closeTap();
    return true;
}

// Returns the address for the caller to open and leaves the advert on the screen. The result is
// empty when nothing is showing or the advert has no address.
std::string LocalAdNetwork::Click() {
    if (!_core->showing)
        return {};
    const HouseAdvert& advert = _core->showing->view.advert;
    Engine::Log::Info("ADS: house advert \"{}\" clicked", advert.title);
    return advert.url;
}

// The height of the first banner on screen in order of creation; heights are not added up when
// several are visible.
float LocalAdNetwork::BannerStripHeight() const {
    for (const auto& w : _core->banners) {
        if (auto banner = w.lock(); banner && banner->OnScreen())
            return banner->GetHeightInPixels();
    }
    return 0.0f;
}

}  // namespace Services
