/*
 * Turns script text into a list of actions, builds the same kind of list for an automatic ride,
 * and adds up the timed waits in such a list. Parsing goes line by line and ends at the first
 * fault, so a result holds either a whole plan or an error with no actions. The functions keep no
 * state between calls. Automatic plans bypass the parser and with it the 24-hour check.
 */
#include "ride/RideScript.h"

#include "platform/TextExcerpt.h"

#include <QStringList>

#include <cmath>
#include <optional>

namespace {

using Kind = RideScript::Kind;

// Expects lower case, as parse passes it. The optional keeps "off", which is 0, apart from a word
// that is neither.
std::optional<int> onOff(const QString &word)
{
    if (word == QLatin1String("on"))
        return 1;
    if (word == QLatin1String("off"))
        return 0;
    return std::nullopt;
}

QString quoted(const QString &text)
{
    return TextExcerpt::quoted(text);
}

} // namespace

RideScript::Result RideScript::parse(QByteArrayView text)
{
    Result result;
    // Tested before decoding, so an oversized script costs no conversion. No single line is at
    // fault: errorLine stays 0 and ok() turns false through the error text alone.
    if (text.size() > MaxBytes) {
        result.error = QStringLiteral("台本が大きすぎます (the script is larger than 1 MiB)");
        return result;
    }
    // An editor's byte-order mark before the first line is not part of it.
    if (text.startsWith("\xEF\xBB\xBF"))
        text = text.sliced(3);
    const QString all = QString::fromUtf8(text);
    const QStringList lines = all.split(QLatin1Char('\n'));
    qint64 total = 0;
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNo = int(n + 1);
        QString line = lines[n];
        if (const qsizetype hash = line.indexOf(QLatin1Char('#')); hash >= 0)
            line.truncate(hash);
        // Tabs, repeated spaces and the carriage return of a CRLF ending vanish here, and so does
        // case: "Wait   2.5" reads as "wait" and "2.5".
        const QStringList words
            = line.simplified().toLower().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (words.isEmpty())
            continue;
        const auto fail = [&](const QString &message) {
            result.errorLine = lineNo;
            result.error = message;
            result.actions.clear();
            return result;
        };
        Action a;
        a.line = lineNo;
        const QString &verb = words[0];
        const qsizetype args = words.size() - 1;
        if (verb == QLatin1String("wait")) {
            if (args != 1)
                return fail(QStringLiteral(
                    "wait には秒数か speech を一つ書きます (wait takes seconds or \"speech\")"));
            if (words[1] == QLatin1String("speech")) {
                a.kind = Kind::WaitSpeech;
            } else {
                bool ok = false;
                const double seconds = words[1].toDouble(&ok);
                if (!ok || !std::isfinite(seconds) || seconds < 0
                    || seconds * 1000 > double(MaxWaitMs))
                    return fail(QStringLiteral(
                        "秒数が読めません (not a number of seconds from 0 to 86400): %1")
                                    .arg(quoted(words[1])));
                a.kind = Kind::Wait;
                a.ms = qint64(std::llround(seconds * 1000));
                // Waits that pass one by one can still break the limit together: "wait 50000"
                // twice makes 100,000,000 ms against 86,400,000. A "wait speech" adds nothing to
                // this sum.
                total += a.ms;
                if (total > MaxWaitMs)
                    return fail(QStringLiteral(
                        "全部で 24 時間を超えます (the ride is longer than 24 hours)"));
            }
        } else if (verb == QLatin1String("forward") || verb == QLatin1String("back")) {
            if (args != 0)
                return fail(QStringLiteral("%1 に引数はありません (%1 takes nothing)").arg(verb));
            a.kind = verb == QLatin1String("forward") ? Kind::Forward : Kind::Back;
        } else if (verb == QLatin1String("tape")) {
            static const QStringList what {
                QStringLiteral("next"), QStringLiteral("back"), QStringLiteral("stop")};
            // A wrong number of words gives -1 just as an unknown word does, so one test covers
            // both.
            const qsizetype i = args == 1 ? what.indexOf(words[1]) : -1;
            if (i < 0)
                return fail(QStringLiteral(
                    "tape の後は next, back, stop のどれかです (tape takes next, back or stop)"));
            a.kind = i == 0 ? Kind::TapeNext : i == 1 ? Kind::TapeBack : Kind::TapeStop;
        } else if (verb == QLatin1String("late-night") || verb == QLatin1String("clear")) {
            const std::optional<int> v = args == 1 ? onOff(words[1]) : std::nullopt;
            if (!v)
                return fail(
                    QStringLiteral("%1 の後は on か off です (%1 takes on or off)").arg(verb));
            a.kind = verb == QLatin1String("clear") ? Kind::Clear : Kind::LateNight;
            a.value = *v;
        } else if (verb == QLatin1String("backlight")) {
            static const QStringList states {
                QStringLiteral("off"), QStringLiteral("on1"), QStringLiteral("on2")};
            const qsizetype i = args == 1 ? states.indexOf(words[1]) : -1;
            if (i < 0)
                return fail(QStringLiteral("backlight の後は off, on1, on2 のどれかです (backlight "
                                           "takes off, on1 or on2)"));
            a.kind = Kind::Backlight;
            // The position in states is the stored value, so "on2" gives 2; reordering that list
            // would change what scripts mean.
            a.value = int(i);
        } else {
            return fail(
                QStringLiteral("知らない動作です (unknown action): %1").arg(quoted(words[0])));
        }
        result.actions.append(a);
    }
    return result;
}

// Opens with a wait and follows each step with another. With tapeCount above 0 the stop arguments
// are not used. Otherwise start 1 of 3 stops gives wait, forward, wait, forward, wait; a start
// below 1 counts as 1, and one at or past the last stop leaves just the opening wait.
QList<RideScript::Action> RideScript::automatic(
    qint64 secondsMs, int startStop, int stopCount, int tapeCount)
{
    QList<Action> plan;
    const Action wait {Kind::Wait, secondsMs, 0, 0};
    plan.append(wait);
    if (tapeCount > 0) {
        for (int i = 0; i < tapeCount; ++i) {
            plan.append({Kind::TapeNext, 0, 0, 0});
            plan.append({Kind::WaitSpeech, 0, 0, 0});
            plan.append(wait);
        }
        return plan;
    }
    for (int stop = std::max(startStop, 1); stop < stopCount; ++stop) {
        plan.append({Kind::Forward, 0, 0, 0});
        plan.append(wait);
    }
    return plan;
}

qint64 RideScript::plannedMs(const QList<Action> &actions)
{
    qint64 total = 0;
    for (const Action &a : actions) {
        if (a.kind == Kind::Wait)
            total += a.ms;
    }
    return total;
}
