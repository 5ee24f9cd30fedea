// Run by the build, not by users: draws the board's built-in panel picture
// once and writes its pixels as a C++ source file, so that the program shows
// the picture at start without drawing it.
#include "board/BuiltInPanel.h"
#include "platform/Fonts.h"

#include <QGuiApplication>
#include <QSaveFile>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output.cpp>\n", argv[0]);
        return 2;
    }
    // The picture's text needs fonts, and so a GUI application, but never a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Fonts::installSubstitutions();
    const QImage picture = BuiltInPanel::draw().convertToFormat(QImage::Format_RGB32);

    QByteArray out;
    out += "// Made by the build from BuiltInPanel::draw(); do not edit.\n"
           "#include \"board/BuiltInPanel.h\"\n\n"
           "namespace {\n\n";
    out += "constexpr int kWidth = " + QByteArray::number(picture.width()) + ";\n";
    out += "constexpr int kHeight = " + QByteArray::number(picture.height()) + ";\n";
    out += "alignas(4) const unsigned char kPixels[] =\n";
    // One string literal per row, in octal escapes, which compiles far
    // faster than a list of numbers.
    for (int y = 0; y < picture.height(); ++y) {
        const auto *row = picture.constScanLine(y);
        out += "    \"";
        for (qsizetype i = 0; i < picture.bytesPerLine(); ++i)
            out += '\\' + QByteArray::number(row[i], 8);
        out += "\"\n";
    }
    out += ";\n\n} // namespace\n\n"
           "QImage BuiltInPanel::picture()\n"
           "{\n"
           "    // Wraps the pixels without copying them; the image is read-only.\n"
           "    return QImage(kPixels, kWidth, kHeight, kWidth * 4, QImage::Format_RGB32);\n"
           "}\n";

    QSaveFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::WriteOnly) || file.write(out) != out.size() || !file.commit()) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
