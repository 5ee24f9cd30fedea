/*
 * Loads ticket plug-ins from files through PluginBinding::SetPlgin and looks at the widgets it
 * fills. The tests write their plug-ins into the fixture's temporary folder, load them with one
 * shared library object and compare the list, the comment, the preview's size and the company box.
 * A result of 2 stands for a loaded plug-in and 0 for none; after a failed load the widgets must
 * still show the plug-in before it.
 */
#include "PluginFixture.h"
#include "TestSeams.h"

#include "panel/PicturePane.h"
#include "ticket/PluginBinding.h"
#include "ticket/mdlSeiriken.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

namespace {

// The controls a plug-in fills, as the options dialog and the control panel
// hold them: the property list, the read-only comment box, the preview and
// the company list.
class PluginBindingTest : public SeamedTest
{
protected:
    void SetUp() override
    {
        // The base goes first, so that message boxes are in test mode and an unexpected picker
        // fails the test before a load can run.
        SeamedTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        comment.setReadOnly(true);
        // Neither fixture plug-in has this size, so 200 x 90 or 120 x 60 later on shows that the
        // load resized the preview.
        preview.resize(232, 120);
    }

    QString pluginFile(const QString &name, const QByteArray &content)
    {
        QString path = dir.filePath(name);
        // EXPECT rather than ASSERT: a fatal assertion returns without a value, which a function
        // that returns the path cannot do.
        EXPECT_TRUE(PluginFixture::write(path, content));
        return path;
    }

    qint32 load(const QString &path)
    {
        return PluginBinding::SetPlgin(library, path, &List1, &comment, &preview, &Combo1);
    }

    QStringList listLines() const
    {
        QStringList lines;
        for (int i = 0; i < List1.count(); ++i)
            lines << List1.item(i)->text();
        return lines;
    }

    QTemporaryDir dir;
    mdlSeiriken library;
    QListWidget List1;
    QPlainTextEdit comment;
    PicturePane preview;
    QComboBox Combo1;
};

} // namespace

TEST_F(PluginBindingTest, APluginWithBarcodesFillsEveryControl)
{
    const QString file
        = pluginFile(QStringLiteral("a.4SP"), PluginFixture::bytes(PluginFixture::withBarcode()));
    EXPECT_EQ(load(file), 2);
    EXPECT_EQ(listLines().size(), 10);
    EXPECT_EQ(listLines().front(), QStringLiteral("日付の印字 ---> 可能"));
    EXPECT_EQ(listLines().back(), QStringLiteral("社名切り替え:---> 可能"));
    EXPECT_EQ(comment.toPlainText(), QStringLiteral("試験用"));
    EXPECT_EQ(preview.size(), QSize(200, 90));
    ASSERT_EQ(Combo1.count(), 2);
    EXPECT_EQ(Combo1.itemText(0), QStringLiteral("甲交通"));
    EXPECT_EQ(Combo1.itemText(1), QStringLiteral("乙観光"));
    EXPECT_EQ(Combo1.currentIndex(), -1); // the driver chooses
}

TEST_F(PluginBindingTest, APluginWithoutBarcodesOrCompaniesListsSixLinesAndNoCompany)
{
    // A line from an earlier plug-in must go: the count of six below holds only if the load clears
    // the list.
    List1.addItem(QStringLiteral("前のプラグイン"));
    const QString file
        = pluginFile(QStringLiteral("b.4SP"), PluginFixture::bytes(PluginFixture::plain()));
    EXPECT_EQ(load(file), 2);
    EXPECT_EQ(listLines().size(), 6);
    EXPECT_EQ(listLines()[4], QStringLiteral("バーコード印字 ---> 不可"));
    EXPECT_EQ(listLines()[5], QStringLiteral("社名切り替え:---> 不可"));
    EXPECT_EQ(Combo1.count(), 0);
    EXPECT_EQ(preview.size(), QSize(120, 60));
}

TEST_F(PluginBindingTest, ACommentBoxOfEitherKindTakesTheComment)
{
    const QString file
        = pluginFile(QStringLiteral("c.4SP"), PluginFixture::bytes(PluginFixture::plain()));
    QTextEdit rich;
    rich.setReadOnly(true);
    EXPECT_EQ(PluginBinding::SetPlgin(library, file, &List1, &rich, &preview, &Combo1), 2);
    EXPECT_EQ(rich.toPlainText(), QStringLiteral("試験用"));
}

TEST_F(PluginBindingTest, AnEmptyPathLoadsNothingAndReadsNothing)
{
    EXPECT_EQ(load(QString()), 0);
    // The read counter shows that the empty path was turned away before a file was touched, not
    // after a failed read.
    EXPECT_EQ(library.fileReads(), 0);
    EXPECT_EQ(List1.count(), 0);
}

TEST_F(PluginBindingTest, AFailedLoadChangesNothingOnScreen)
{
    const QString good = pluginFile(
        QStringLiteral("good.4SP"), PluginFixture::bytes(PluginFixture::withBarcode()));
    ASSERT_EQ(load(good), 2);
    const QStringList lines = listLines();

    QJsonObject broken = PluginFixture::plain();
    // Still valid JSON, but wider than the 2000 pixels a plug-in may have, so it is the check of
    // the content that refuses it.
    broken[QStringLiteral("width")] = 5000;
    // Three ways to fail: refused content, text that is not JSON and a file that was never
    // written. They share the widgets, so the good plug-in must survive one after the other.
    for (const QString &bad : {pluginFile(QStringLiteral("big.4SP"), PluginFixture::bytes(broken)),
             pluginFile(QStringLiteral("text.4SP"), "not json"),
             dir.filePath(QStringLiteral("missing.4SP"))}) {
        EXPECT_EQ(load(bad), 0);
        EXPECT_EQ(listLines(), lines);
        EXPECT_EQ(comment.toPlainText(), QStringLiteral("試験用"));
        EXPECT_EQ(preview.size(), QSize(200, 90));
        EXPECT_EQ(Combo1.count(), 2);
    }
}
