/*
 * Turns the bytes a panel is sent for one picture into the contents of a file, and works out
 * formats and C names from what a user types. contents() picks the writer by format: bin hands the
 * stream back as it is, the C header prints it unchanged as hexadecimal, and pbm and xbm first
 * pass it through blackBits(), which inverts it. The name and the command line have to be set
 * before contents() is called, as it writes them into the text. contents() does not consult
 * refusal(), so the caller asks that first.
 */
#include "panelexport.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace {

// Words that cannot name an array in C, nor in C++ where firmware often
// includes C headers.
const QStringList Keywords = QStringLiteral(
        "auto break case char const continue default do double else enum extern float for goto if "
        "inline int long register restrict return short signed sizeof static struct switch typedef "
        "union unsigned void volatile while _Alignas _Alignof _Atomic _Bool _Complex _Generic "
        "_Imaginary _Noreturn _Static_assert _Thread_local alignas alignof and and_eq asm bitand "
        "bitor bool catch char16_t char32_t char8_t class compl concept consteval constexpr "
        "constinit const_cast co_await co_return co_yield decltype delete dynamic_cast explicit "
        "export false friend mutable namespace new noexcept not not_eq nullptr operator or or_eq "
        "private protected public reinterpret_cast requires static_assert static_cast template "
        "this thread_local throw true try typeid typename using virtual wchar_t xor xor_eq")
                                     .split(QLatin1Char(' '));

// The bytes as C hexadecimal literals, `perLine` to a line, each line indented.
QByteArray hexLines(const QByteArray &bytes, int perLine, const char *indent)
{
    QByteArray text;
    for (int i = 0; i < bytes.size(); ++i) {
        // The indent goes in front of the first value of a line and the line end after its last,
        // so 17 bytes at 16 to a line give a full line and a line of one value. The last value
        // gets no comma.
        if (i % perLine == 0)
            text += indent;
        // Through uchar, as a plain char may be signed and 0xff would then be printed as a
        // negative int. Padding keeps two digits: 7 becomes 0x07.
        text += "0x" + QByteArray::number(uchar(bytes.at(i)), 16).rightJustified(2, '0');
        if (i + 1 < bytes.size())
            text += i % perLine == perLine - 1 ? ",\n" : ", ";
    }
    return text + '\n';
}

// A monochrome stream (1 lit, pixel k of a byte at bit k) with 1 for a black
// pixel instead, the leftmost pixel of a byte in its top bit when asked, and
// the bits past the last pixel of a line 0.
QByteArray blackBits(const QByteArray &stream, const ModelInfo &panel, bool mostSignificantFirst)
{
    const int lineBytes = panel.bytesPerLine();
    const int lastBits = panel.width % 8;
    QByteArray bits(stream.left(panel.bytesPerImage()));
    // A short stream is filled up with 0, which is dark and so comes out black; a longer one was
    // cut above.
    bits.append(QByteArray(panel.bytesPerImage() - bits.size(), '\0'));
    for (int i = 0; i < bits.size(); ++i) {
        uchar black = uchar(~uchar(bits.at(i)));
        // Must come before the reversal, while the line's last pixels are still in the low bits.
        // For a width of 12, lastBits is 4 and the mask 0x0f keeps pixels 8 to 11; inverting had
        // turned the unused bits from 0 to 1.
        if (lastBits != 0 && i % lineBytes == lineBytes - 1)
            black &= uchar((1u << lastBits) - 1);
        if (mostSignificantFirst) {
            uchar reversed = 0;
            // Bit k moves to bit 7 - k: 0x01 becomes 0x80, and a masked 0x0f becomes 0xf0.
            for (int k = 0; k < 8; ++k)
                reversed |= uchar(((black >> k) & 1) << (7 - k));
            black = reversed;
        }
        bits[i] = char(black);
    }
    return bits;
}

// Words wrapped into comment lines of at most 79 characters.
QByteArray commentLines(const QString &text)
{
    QByteArray lines;
    QString line = QStringLiteral(" *");
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A size of 2 is the bare " *", so a word too long for any line stays whole on a line of
        // its own instead of leaving an empty one before it. At 70 characters, a word of 8 still
        // fits (79) and one of 9 wraps.
        if (line.size() > 2 && line.size() + 1 + word.size() > 79) {
            lines += line.toUtf8() + '\n';
            line = QStringLiteral(" *");
        }
        line += QLatin1Char(' ') + word;
    }
    return lines + line.toUtf8() + '\n';
}

} // namespace

// *format is written only on a match, so a caller's default survives a false return.
bool PanelExport::formatFromName(const QString &name, Format *format)
{
    const QString lower = name.toLower();
    for (Format each : {Bin, C, Pbm, Xbm}) {
        if (lower == formatName(each)) {
            *format = each;
            return true;
        }
    }
    return false;
}

QString PanelExport::formatName(Format format)
{
    return format == C ? QStringLiteral("c") : extension(format);
}

bool PanelExport::formatFromFileName(const QString &fileName, Format *format)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The C format is named "c" but its files end in "h", so this ending needs its own case; "c"
    // is matched by name below. A file name without an ending gives an empty suffix, which matches
    // nothing.
    if (suffix == QLatin1String("h")) {
        *format = C;
        return true;
    }
    return formatFromName(suffix, format);
}

QString PanelExport::extension(Format format)
{
    switch (format) {
    case Bin:
        return QStringLiteral("bin");
    case C:
        return QStringLiteral("h");
    case Pbm:
        return QStringLiteral("pbm");
    case Xbm:
        return QStringLiteral("xbm");
    }
    return QString();
}

QString PanelExport::identifierFrom(const QString &baseName)
{
    QString name;
    for (QChar c : baseName) {
        // The ASCII limit is needed because isLetterOrNumber() also accepts letters such as é.
        // "my-photo 2" becomes my_photo_2.
        const bool allowed = c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('_'));
        name += allowed ? c : QLatin1Char('_');
    }
    // Also true for an empty name, which keeps at(0) below within the string.
    if (name.count(QLatin1Char('_')) == name.size())
        return QStringLiteral("image");
    if (name.at(0).isDigit() || Keywords.contains(name))
        name.prepend(QStringLiteral("image_"));
    return name;
}

bool PanelExport::isIdentifier(const QString &name)
{
    // Keywords are compared with their letter case, so "Int" is accepted and "int" is not.
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return identifier.match(name).hasMatch() && !Keywords.contains(name);
}

PanelExport::PanelExport(Format format, const QString &modelName, const ModelInfo &panel)
    : m_format(format)
    , m_modelName(modelName)
    , m_panel(panel)
    , m_name(QStringLiteral("image"))
{
}

QString PanelExport::refusal() const
{
    // A colour stream spends three bits on a pixel, while blackBits() takes each bit for a pixel
    // of its own.
    if (!m_panel.isRGB || (m_format != Pbm && m_format != Xbm))
        return QString();
    return QStringLiteral("%1 holds black and white only, and %2 is a colour panel: export it as bin or c")
            .arg(extension(m_format), m_modelName);
}

QByteArray PanelExport::contents(const QByteArray &stream) const
{
    switch (m_format) {
    case Bin:
        return stream;
    case C:
        return cHeader(stream);
    case Pbm:
        return pbm(stream);
    case Xbm:
        return xbm(stream);
    }
    return QByteArray();
}

QString PanelExport::layoutText() const
{
    // Pixel 10 of a line, for example, is j = 1, k = 2: in monochrome bit 2 of byte 1, in colour
    // bits 6, 7 and 8 of the value in bytes 3 to 5, so its blue is bit 0 of byte 4.
    const int lineBytes = m_panel.bytesPerLine();
    QString text = QStringLiteral("The panel's lines follow one another from line 0, %1 bytes each. ").arg(lineBytes);
    if (m_panel.isRGB)
        text += QStringLiteral(
                "Bytes 3j, 3j + 1 and 3j + 2 of a line are a 24-bit value, least significant byte "
                "first, that holds pixels 8j to 8j + 7 of the line, from the left: pixel 8j + k "
                "has red at bit 3k, green at bit 3k + 1 and blue at bit 3k + 2. A bit of 1 lights "
                "that colour: all three 0 is black, all three 1 white.");
    else
        text += QStringLiteral(
                "Bit k (value 1 << k) of byte j of a line is pixel 8j + k of the line, from the "
                "left. 1 is a lit (white) pixel, 0 a dark one.");
    if (m_panel.width % 8 != 0)
        text += QStringLiteral(" The bits past the last pixel of a line are 0.");
    if (m_panel.isRotated180)
        text += QStringLiteral(" This panel is mounted upside down: line 0 is the bottom line as a "
                               "person looking at the kit sees it, and pixel 0 of a line its right "
                               "end.");
    return text;
}

QByteArray PanelExport::cHeader(const QByteArray &stream) const
{
    const QByteArray name = m_name.toLatin1();
    const QByteArray guard = name.toUpper() + "_H";
    const QString summary
            = QStringLiteral("%1 bytes for the panel %2, %3 x %4 pixels, %5: the bytes that \"peltactl show\" "
                             "uploads for the picture after the upload command (Esc c Esc D).")
                      .arg(m_panel.bytesPerImage())
                      .arg(m_modelName)
                      .arg(m_panel.width)
                      .arg(m_panel.height)
                      .arg(m_panel.isRGB ? QStringLiteral("colour") : QStringLiteral("monochrome"));
    // A "*/" in a file name would end the comment early.
    QString command = m_command;
    command.replace(QLatin1String("*/"), QLatin1String("* /"));

    QByteArray text = "#ifndef " + guard + "\n#define " + guard + "\n\n/*\n";
    text += commentLines(summary) + " *\n" + commentLines(layoutText()) + " *\n";
    text += commentLines(QStringLiteral("Made by: ") + command) + " */\n\n";
    text += "#define " + name + "_WIDTH " + QByteArray::number(m_panel.width) + '\n';
    text += "#define " + name + "_HEIGHT " + QByteArray::number(m_panel.height) + '\n';
    // Taken from the stream itself, so that the array's declared size and its number of values
    // agree.
    text += "#define " + name + "_BYTES " + QByteArray::number(stream.size()) + "\n\n";
    text += "static const unsigned char " + name + '[' + name + "_BYTES] = {\n";
    text += hexLines(stream, 16, "    ");
    text += "};\n\n#endif /* " + guard + " */\n";
    return text;
}

QByteArray PanelExport::pbm(const QByteArray &stream) const
{
    // P4, the binary form: 1 is black, the leftmost pixel in the top bit.
    return "P4\n# " + m_modelName.toLatin1() + ", the panel's own pixel order\n"
           + QByteArray::number(m_panel.width) + ' ' + QByteArray::number(m_panel.height) + '\n'
           + blackBits(stream, m_panel, true);
}

QByteArray PanelExport::xbm(const QByteArray &stream) const
{
    // 1 is black (the foreground), the leftmost pixel in the lowest bit.
    const QByteArray name = m_name.toLatin1();
    // The stream already has the leftmost pixel in the lowest bit, so only the colours turn: 0xfe,
    // with just pixel 0 dark, becomes 0x01.
    return "#define " + name + "_width " + QByteArray::number(m_panel.width) + '\n' + "#define " + name + "_height "
           + QByteArray::number(m_panel.height) + '\n' + "static unsigned char " + name + "_bits[] = {\n"
           + hexLines(blackBits(stream, m_panel, false), 12, "   ") + "};\n";
}
