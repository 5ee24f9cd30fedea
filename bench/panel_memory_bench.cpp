// Memory over a long drive: 2000 presses of data forward and back through
// the real panel on the demo route, each repainted, as a driver does it all
// day. Memory must stay flat once the first steps have filled what is kept.
#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "faredata/DataIo.h"
#include "faredata/FareFile.h"
#include "options/OptionChoice.h"
#include "options/frmOption.h"
#include "panel/frmCtl.h"
#include "sound/mdlSndAPI.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

#include <unistd.h>

namespace {

// Resident memory of this process in kilobytes.
double residentKb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() < 2 ? 0 : fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / 1024.0;
}

void BM_ResidentGrowthOver2000Steps(benchmark::State &state, bool withSounds)
{
    QFile file(QStringLiteral(KIREVO_SOURCE_DIR "/demo/1.hy3"));
    if (!file.open(QIODevice::ReadOnly)) {
        state.SkipWithError("no demo route");
        return;
    }
    const FareFile::ReadResult route = FareFile::read(file.readAll());
    const int stops = int(route.records.size());

    KirevoApp app;
    app.setExitHandler([] {});
    if (withSounds) {
        // The demo's sounds, with the MIDI step sound on every step.
        const QString sounds = QStringLiteral(KIREVO_SOURCE_DIR "/demo/sounds/");
        frmOption &options = app.options();
        options.txtSelectSound[0]->setText(sounds + QStringLiteral("route.wav"));
        options.txtSelectSound[1]->setText(sounds + QStringLiteral("key.wav"));
        options.txtSelectSound[7]->setText(sounds + QStringLiteral("step.mid"));
        options.Option2[0]->setValue(-1);
    }
    app.start();
    DataIo &data = app.dataIo();
    data.loadRecords(route.records);
    data.StopCount = qint16(stops);
    data.StartSection = 1;
    data.CurStopIndex = 0;
    frmCtl &panel = app.panel();
    panel.Command2[0]->setEnabled(true);
    panel.Command2[1]->setEnabled(true);

    // Forward to the last stop, back to the first, and again; each press is
    // a real press and release of the mouse, which repaints the button.
    int step = 0;
    auto press = [&] {
        const bool forward = (step / (stops - 1)) % 2 == 0;
        QPushButton *button = panel.Command2[forward ? 1 : 0];
        const QPointF at = QRectF(button->rect()).center();
        const QPointF global = button->mapToGlobal(at);
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, at, global, Qt::LeftButton,
                type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(button, &event);
            QApplication::processEvents();
        }
        // A driver's steps come slower than the sound thread opens each
        // sound; waiting for it keeps a quick loop from skipping opens.
        if (withSounds)
            app.sound().device().isOpen(app.sound().aliasOf(QStringLiteral("S2")));
        ++step;
    };

    for (auto _ : state) {
        const double atStart = residentKb();
        while (step < 50)
            press();
        // What the sound system loads once, after the first picture, is not
        // growth; a question to the device waits until it is done.
        app.sound().device().isOpen(app.sound().aliasOf(QStringLiteral("S2")));
        const double before = residentKb();
        while (step < 2050)
            press();
        const double after = residentKb();
        state.counters["RSS_KB_before_steps"] = atStart;
        state.counters["KB_first_50_steps"] = before - atStart;
        state.counters["RSS_KB_after_2050_steps"] = after;
        state.counters["KB_per_1000_steps_after_50"] = (after - before) / 2.0;
    }
}
BENCHMARK_CAPTURE(BM_ResidentGrowthOver2000Steps, silent, false)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_ResidentGrowthOver2000Steps, midiStepSound, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
