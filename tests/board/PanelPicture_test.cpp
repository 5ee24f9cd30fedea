/*
 * Checks how a panel picture is loaded from disk and how each failure becomes a numeric error code
 * with a Japanese message. The fixture writes small files into a temporary directory, and the
 * tests load them and look at both the code and the image, which must be null wherever a failing
 * load checks it. The last tests need no files: they go through the tables that turn errno values
 * into codes and codes into message text.
 */
#include "board/PanelPicture.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// A one-pixel GIF, field by field, since Qt reads GIF but cannot write it.
QByteArray onePixelGif()
{
    QByteArray gif("GIF89a");
    // Binary fields go through fromHex because they contain zero bytes, and a QByteArray built
    // from a plain string literal would end at the first of them.
    gif += QByteArray::fromHex("0100"
                               "0100"); // width 1, height 1
    gif += QByteArray::fromHex("80"
                               "00"
                               "00"); // two-colour global table
    gif += QByteArray::fromHex("ff0000"
                               "000000"); // red, black
    gif += QByteArray::fromHex("2c"
                               "00000000"
                               "01000100"
                               "00"); // image at 0,0, 1 x 1
    gif += QByteArray::fromHex("02"
                               "02"
                               "4401"
                               "00"); // LZW: clear, index 0, end
    gif += ';'; // trailer
    return gif;
}

QImage redSquare(int side)
{
    // RGB32 has no transparency, so the same square can be saved in each of the formats used here.
    QImage image(side, side, QImage::Format_RGB32);
    image.fill(Qt::red);
    return image;
}

class PanelPictureTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without its
    // directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }

    QString path(const QString &name) const { return dir.filePath(name); }

    QString write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        // EXPECT rather than ASSERT, because the ASSERT macros can only be used in functions that
        // return void.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The file is closed when it goes out of scope here, so its bytes are on disk before the
        // caller loads it.
        return file.fileName();
    }

    // The format is passed explicitly and overrides the file extension, which lets a test store
    // PNG data under a .bmp name.
    QString save(const QString &name, const char *format) const
    {
        EXPECT_TRUE(redSquare(4).save(path(name), format));
        return path(name);
    }

    // Each test gets a new directory, which is removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
};

} // namespace

TEST_F(PanelPictureTest, ReadsThePanelFormatsByContent)
{
    const QString files[] = {
        save(u"panel.bmp"_s, "BMP"),
        save(u"panel.png"_s, "PNG"),
        save(u"panel.jpg"_s, "JPEG"),
        // The name does not decide: a PNG called .bmp is still a picture.
        save(u"really-png.bmp"_s, "PNG"),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const PanelPicture::Loaded loaded = PanelPicture::load(file);
        EXPECT_EQ(loaded.errorCode, PanelPicture::NoError);
        // Fatal, since the pixel read next would lie outside an image that is null or too small.
        ASSERT_EQ(loaded.image.size(), QSize(4, 4));
        const QColor centre = loaded.image.pixelColor(2, 2);
        EXPECT_GT(centre.red(), 200); // JPEG is only near red
        EXPECT_LT(centre.green(), 60);
    }

    const PanelPicture::Loaded gif = PanelPicture::load(write(u"dot.gif"_s, onePixelGif()));
    EXPECT_EQ(gif.errorCode, PanelPicture::NoError);
    ASSERT_EQ(gif.image.size(), QSize(1, 1));
    EXPECT_EQ(gif.image.pixelColor(0, 0), QColor(Qt::red));
}

TEST_F(PanelPictureTest, ContentThatIsNoPanelPictureIs481)
{
    QByteArray png;
    {
        // The inner block closes the file before the tests write others; only its bytes are needed
        // later.
        QFile file(save(u"whole.png"_s, "PNG"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        png = file.readAll();
    }
    // The first 30 bytes keep the PNG signature but break off inside the header chunk, which ends
    // at byte 33, so recognising the format is not enough to pass.
    const QString files[] = {
        write(u"notes.bmp"_s, "This is a note, not a picture.\n"),
        write(u"empty.bmp"_s, {}),
        write(u"cut.png"_s, png.left(30)),
        // A picture, but not of a kind a panel may be.
        save(u"panel.ppm"_s, "PPM"),
    };
    for (const QString &file : files) {
        SCOPED_TRACE(file.toStdString());
        const PanelPicture::Loaded loaded = PanelPicture::load(file);
        EXPECT_EQ(loaded.errorCode, PanelPicture::InvalidPicture);
        EXPECT_TRUE(loaded.image.isNull());
    }
}

TEST_F(PanelPictureTest, FilesThatCannotBeFoundOrOpened)
{
    // A missing file in an existing folder differs from a missing folder, and an empty path counts
    // as a missing file. A folder given as the picture is an access error, while a plain file used
    // as a folder counts as a bad path.
    struct
    {
        QString path;
        int code;
    } const cases[] = {
        {path(u"missing.bmp"_s), PanelPicture::FileNotFound},
        {path(u"no-such-folder/panel.bmp"_s), PanelPicture::PathNotFound},
        {QString(), PanelPicture::FileNotFound},
        {dir.path(), PanelPicture::PathFileAccessError},
        // A file where a folder should be.
        {write(u"plain"_s, "x") + u"/panel.bmp"_s, PanelPicture::PathNotFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const PanelPicture::Loaded loaded = PanelPicture::load(c.path);
        EXPECT_EQ(loaded.errorCode, c.code);
        EXPECT_TRUE(loaded.image.isNull());
    }
}

TEST_F(PanelPictureTest, UnreadableFileIs75)
{
    // Permission bits do not stop root from reading, so the load would succeed there.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const QString file = save(u"locked.bmp"_s, "BMP");
    // Leaves the owner only the right to write, so the file is found but cannot be opened for
    // reading.
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::WriteOwner));
    EXPECT_EQ(PanelPicture::load(file).errorCode, PanelPicture::PathFileAccessError);
}

TEST_F(PanelPictureTest, OversizedFileIsRefusedUnread)
{
    const QString file = path(u"huge.bmp"_s);
    {
        // The block closes the file at one byte over the limit before it is loaded.
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        // Sparse: takes no room on disk.
        ASSERT_TRUE(out.resize(PanelPicture::maxFileBytes + 1));
    }
    // The file holds only zeros and is no picture, so reading its content would give
    // InvalidPicture; this code shows that the size is checked first.
    EXPECT_EQ(PanelPicture::load(file).errorCode, PanelPicture::OutOfMemory);
}

TEST_F(PanelPictureTest, ReadErrorOfTheDeviceIs57)
{
    // This process's own memory reads as an I/O error at offset 0.
    const int probe = ::open("/proc/self/mem", O_RDONLY);
    if (probe < 0)
        GTEST_SKIP() << "no /proc/self/mem here";
    ::close(probe);
    // Opening succeeds and the first read fails, so the code comes from the read error and not
    // from the open error.
    EXPECT_EQ(PanelPicture::load(u"/proc/self/mem"_s).errorCode, PanelPicture::DeviceIoError);
}

TEST_F(PanelPictureTest, SpecialFilesAreNoPanel)
{
    const QString fifo = path(u"pipe.bmp"_s);
    // mkfifo takes a native byte path, hence encodeName. Opening a pipe for reading normally waits
    // for a writer, so a plain blocking open would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Returns at once: the pipe has no writer and is never waited on.
    EXPECT_EQ(PanelPicture::load(fifo).errorCode, PanelPicture::DeviceUnavailable);
}

TEST(PanelPictureCodes, ErrnoOfOpeningAndReading)
{
    // The folder flag decides between 53 and 76 for ENOENT, while ENOTDIR gives 76 even with the
    // flag set. When reading, errors with no code of their own become 57. EISDIR keeps 75 there,
    // because a folder can often be opened and fails only when read.
    struct
    {
        int error;
        bool folderExists;
        int open;
        int read;
    } const cases[] = {
        {ENOENT, true, 53, 57},
        {ENOENT, false, 76, 57},
        {ENOTDIR, true, 76, 57},
        {EACCES, true, 75, 57},
        {EPERM, true, 75, 57},
        {EISDIR, true, 75, 75},
        {ELOOP, true, 75, 57},
        {ENAMETOOLONG, true, 75, 57},
        {EIO, true, 57, 57},
        {ENXIO, true, 68, 68},
        {ENODEV, true, 68, 68},
        {ENOMEDIUM, true, 68, 68},
        {ENOMEM, true, 7, 7},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(PanelPicture::codeForOpenError(c.error, c.folderExists), c.open)
            << "errno " << c.error;
        EXPECT_EQ(PanelPicture::codeForReadError(c.error), c.read) << "errno " << c.error;
    }
}

TEST(PanelPictureCodes, MessageTextByCode)
{
    // The code number follows this heading directly, and each explanation starts with a full-width
    // space that separates it from the number.
    const QString head = u"エラーです。\n\nエラーコード："_s;
    const QString internal
        = u"　内部的なエラーです。開発元へ報告してください。エラー場所：frmCtl.Option4_Click()"_s;
    const QString notFound = u"　画像ファイルが見つからないか、指定している場所が不正です。"_s;
    const QString device = u"　デバイスエラーもしくは準備が出来ていません。"_s;
    const QString invalid = u"　指定した画像の内容が不正です。この部分では扱えません。"_s;
    // Several codes share one explanation, for example 53, 75 and 76. Codes without one, such as
    // 9, 52 and 0, give just the heading and the number.
    struct
    {
        int code;
        QString explanation;
    } const cases[] = {
        {7, internal},
        {28, internal},
        {51, internal},
        {53, notFound},
        {75, notFound},
        {76, notFound},
        {57, device},
        {68, device},
        {481, invalid},
        {9, {}},
        {52, {}},
        {0, {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(
            PanelPicture::errorMessage(c.code), head + QString::number(c.code) + c.explanation)
            << c.code;
}
