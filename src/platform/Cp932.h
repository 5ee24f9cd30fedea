#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// Shift-JIS (code page 932) is the encoding of every file and of every
// byte-wise string operation; this is the one codec they all share.
namespace Cp932 {

// Encodes text as CP932. Characters CP932 cannot hold make the call fail:
// ok is set to false and the result holds what was encoded before them.
QByteArray encode(QStringView text, bool *ok = nullptr);

// Decodes CP932 bytes. Invalid or incomplete sequences become U+FFFD, so a
// damaged name still loads as readable text of the right length.
QString decode(QByteArrayView bytes);

// The characters of text that do not come back from CP932 as themselves,
// each once, in the order they first stand: those CP932 lacks and those it
// gives back as another (the wave dash returns as the full-width tilde).
// Empty when the text survives being written and read again.
QString lostCharacters(QStringView text);

} // namespace Cp932
