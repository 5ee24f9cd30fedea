#include "OptionsFixture.h"

#include "gtfs/GtfsImportDialog.h"

#include <QGroupBox>
#include <QLineEdit>

// The import opens from the page of the fare and announcement folders,
// below the page's own controls, and can be worked over the modal dialog.
TEST_F(OptionsTest, TheFoldersPageOpensTheGtfsImportBelowItsOwnControls)
{
    frmOption &o = openOn(0);
    auto *button = o.findChild<QPushButton *>(QStringLiteral("cmdGtfsImport"));
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QStringLiteral("GTFS-JP から取り込む…"));
    EXPECT_EQ(button->parentWidget(), static_cast<QWidget *>(o.Frame1[0]));
    for (QWidget *control : std::initializer_list<QWidget *> {o.Text2[0], o.Text2[1], o.Command3[0],
             o.Command3[1], o.Command10[0], o.Command10[1]}) {
        EXPECT_FALSE(control->geometry().intersects(button->geometry()))
            << control->objectName().toStdString();
    }
    EXPECT_LE(button->geometry().bottom(), frmOption::PageHeight);
    EXPECT_EQ(o.Command10[1]->geometry(), QRect(12, 162, 300, 24));

    o.setWindowModality(Qt::ApplicationModal);
    o.hide();
    o.show();
    ASSERT_EQ(app->gtfsImport(), nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
    GtfsImportDialog *import = app->gtfsImport();
    ASSERT_NE(import, nullptr);
    EXPECT_TRUE(import->isVisible());
    EXPECT_EQ(import->windowModality(), Qt::ApplicationModal);
    import->close();
}
