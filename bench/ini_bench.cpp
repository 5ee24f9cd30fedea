// Reading and writing a full settings file through the three windows, as
// start-up and shutdown do: every text set, and the options applied.

#include <benchmark/benchmark.h>

#include "app/KirevoApp.h"
#include "app/mdlIniIo.h"
#include "options/frmOption.h"
#include "settings/SettingsLocation.h"

#include <QLineEdit>
#include <QTemporaryDir>

namespace {

class Fixture
{
public:
    Fixture()
    {
        SettingsLocation::setFolderOverride(m_dir.path());
        m_app.setExitHandler([] {});
        m_app.start();
        frmOption &options = m_app.options();
        // Paths of a usual length, with Japanese folder names.
        const QString folder = QStringLiteral("/home/運転士/バス/音声データ/");
        for (QLineEdit *text : options.Text2)
            text->setText(folder);
        for (QLineEdit *text : options.txtSelectPanel)
            text->setText(folder + QStringLiteral("パネル.png"));
        for (QLineEdit *text : options.txtSelectSound) {
            if (text)
                text->setText(folder + QStringLiteral("チャイム.wav"));
        }
        options.txtSeiriPlgDir->setText(folder + QStringLiteral("整理券.4SP"));
        m_app.ini().SaveIni(m_app);
    }
    ~Fixture() { SettingsLocation::setFolderOverride({}); }

    KirevoApp &app() { return m_app; }

private:
    QTemporaryDir m_dir;
    KirevoApp m_app;
};

void BM_SaveIni(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.app().ini().SaveIni(f.app());
}
BENCHMARK(BM_SaveIni)->Unit(benchmark::kMicrosecond);

void BM_LoadIni(benchmark::State &state)
{
    Fixture f;
    for (auto _ : state)
        f.app().ini().LoadIni(f.app());
}
BENCHMARK(BM_LoadIni)->Unit(benchmark::kMicrosecond);

} // namespace
