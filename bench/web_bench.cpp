// The web panel in a real browser (Debian's headless Chromium, driven over
// its DevTools protocol as the tests do): from a press of the page's
// forward button to the page holding the new fares. The time is the page's
// own, from the click to the change, so that the DevTools round trips of the
// benchmark stay out of it; "frame" is the animation frame after the click's
// own that paints them (1 is within one frame; "latestFrame" the worst), and
// "roundTripMs" the whole round trip as the benchmark sees it.
#include <benchmark/benchmark.h>

#include "WebPanelBrowser.h"

#include "app/KirevoApp.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "panel/PanelActions.h"
#include "panel/frmCtl.h"
#include "remote/WebPanelServer.h"
#include "remote/WebPanelSettings.h"
#include "sound/SoundDevice.h"
#include "sound/mdlSndAPI.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int Stops = 40;

// A route whose fares change at every stop.
void loadRoute(KirevoApp &app)
{
    std::vector<FareRecord> records(static_cast<std::size_t>(Stops));
    for (std::size_t n = 0; n < records.size(); ++n) {
        records[n].name = QStringLiteral("緑ヶ丘%1丁目").arg(n % 10);
        records[n].ticketNo = qint16(n + 1);
        for (std::size_t k = 0; k <= n; ++k)
            records[n].fares[k] = qint16(180 + 10 * ((n + k) % 45));
    }
    DataIo &data = app.dataIo();
    data.loadRecords(records);
    data.StopCount = qint16(Stops);
    data.StartSection = 1;
    data.CurStopIndex = 0;
    app.panel().Command2[0]->setEnabled(true);
    app.panel().Command2[1]->setEnabled(true);
    app.panel().DispData(1);
}

// Opens and plays nothing, so that the figure of the second run is the
// page's and the board's alone, without the chime the press plays.
class SilentDevice : public SoundDevice
{
public:
    void close(const QString &) override { }
    bool open(const QString &, const QString &, SoundType) override { return true; }
    void play(const QString &, bool) override { }
    void stop(const QString &) override { }
    bool isOpen(const QString &) const override { return true; }
    bool isPlaying(const QString &) override { return false; }
    std::optional<qint64> lengthMs(const QString &) override { return 0; }
};

// Waits in the page for the click on the forward button, then for the fares
// to change: how long after the click they changed, and in which animation
// frame after the click's own they are painted (1: the very next one).
const char *const Watch = R"(
window.kirevoPress = new Promise((resolve) => {
  const text = () => document.getElementById('fares').textContent;
  const before = text();
  document.addEventListener('click', () => {
    const from = performance.now();
    // The begin time of the click's own frame, and of the one that paints.
    let clickFrame = null;
    requestAnimationFrame((t) => { clickFrame = t; });
    const seen = new MutationObserver(() => {
      if (text() === before) return;
      seen.disconnect();
      const ms = performance.now() - from;
      requestAnimationFrame((t) => resolve({ms, frame: Math.round((t - clickFrame) / (1000 / 60)), paint: t - clickFrame}));
    });
    seen.observe(document.getElementById('fares'), {childList: true, subtree: true});
  }, {capture: true, once: true});
}); true)";

// The reason is read after the benchmark returns, so it is kept.
void skip(benchmark::State &state, const QString &why)
{
    static std::string kept;
    kept = why.toStdString();
    state.SkipWithError(kept.c_str());
}

void BM_WebPressToFaresShown(benchmark::State &state)
{
    if (!HeadlessChromium::available()) {
        state.SkipWithError("/usr/bin/chromium is not installed");
        return;
    }
    // The user's own remote.conf stays out of it.
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
    // Argument 1: the program with a device that plays nothing.
    std::unique_ptr<KirevoApp> program = state.range(0) == 0
        ? std::make_unique<KirevoApp>()
        : std::make_unique<KirevoApp>(
            std::make_unique<mdlSndAPI>(std::make_unique<SilentDevice>()));
    KirevoApp &app = *program;
    app.setExitHandler([] {});
    app.start();
    loadRoute(app);
    WebPanelSettings settings;
    settings.enabled = true;
    settings.port = 0;
    if (const QString why = app.webPanel().start(settings); !why.isEmpty()) {
        skip(state, why);
        return;
    }
    HeadlessChromium browser;
    if (const QString why = browser.start(); !why.isEmpty()) {
        skip(state, why);
        return;
    }
    const QString page = QStringLiteral("http://127.0.0.1:%1/").arg(app.webPanel().port());
    if (!browser.navigate(page)
        || !browser.waitFor(QStringLiteral("document.querySelectorAll('#fares li').length > 0"))) {
        state.SkipWithError("the page shows no fares");
        return;
    }
    const QJsonObject at
        = browser
              .evaluate(QStringLiteral("(() => { const r = document.getElementById('forward')"
                                       ".getBoundingClientRect(); return {x: r.x + r.width / 2,"
                                       " y: r.y + r.height / 2}; })()"))
              .toObject();
    const auto mouse = [&](const char *type) {
        browser.call(QStringLiteral("Input.dispatchMouseEvent"),
            {{QStringLiteral("type"), QLatin1String(type)},
                {QStringLiteral("x"), at.value(QStringLiteral("x"))},
                {QStringLiteral("y"), at.value(QStringLiteral("y"))},
                {QStringLiteral("button"), QStringLiteral("left")},
                {QStringLiteral("clickCount"), 1}});
    };
    QElapsedTimer clock;
    double lastTrip = 0;
    const auto press = [&] {
        // No faster than the server lets a person press (ten a second).
        QTest::qWait(110);
        browser.evaluate(QString::fromLatin1(Watch));
        clock.start();
        mouse("mousePressed");
        mouse("mouseReleased");
        const QJsonObject shown
            = browser.evaluate(QStringLiteral("window.kirevoPress"), 10000).toObject();
        lastTrip = double(clock.nsecsElapsed()) / 1e6;
        return shown;
    };
    // The first press starts what every later one finds started (the sound).
    (void)press();
    double roundTrip = 0;
    double frames = 0;
    int latestFrame = 0;
    for (auto _ : state) {
        if (app.dataIo().CurStopIndex >= Stops - 2) {
            app.panel().DispData(1);
            app.dataIo().CurStopIndex = 0;
            // The page takes the first stop's fares before the next press.
            QTest::qWait(300);
        }
        const QJsonObject shown = press();
        roundTrip += lastTrip;
        if (!shown.value(QStringLiteral("ms")).isDouble()) {
            skip(state, QStringLiteral("the page did not show new fares: ") + browser.lastError());
            return;
        }
        state.SetIterationTime(shown.value(QStringLiteral("ms")).toDouble() / 1000.0);
        frames += shown.value(QStringLiteral("frame")).toInt();
        latestFrame = std::max(latestFrame, shown.value(QStringLiteral("frame")).toInt());
    }
    state.counters["roundTripMs"] = benchmark::Counter(roundTrip / double(state.iterations()));
    // The frame after the click's that shows the fares: on average and at worst.
    state.counters["frame"] = benchmark::Counter(frames / double(state.iterations()));
    state.counters["latestFrame"] = latestFrame;
}
BENCHMARK(BM_WebPressToFaresShown)
    ->ArgName("silent")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(100);

} // namespace
