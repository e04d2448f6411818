/*
 * Drives checkFirmwareImage over raw images and Intel HEX text built in place, each row naming the
 * expected ImageProblem and, for damaged HEX, the line the detail must begin with. The helpers
 * build little-endian words, raw images whose first two words are the stack and reset addresses
 * padded with erased 0xff bytes, and HEX records with their checksums. check() runs the checker,
 * then hands its result to firmwareImageRefusal. It expects a refusal exactly when a problem was
 * found, written as one line that names the file and holds the checker's detail.
 */
#include "firmwareimage.h"
#include "testsupport.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {
// Lays the value out least significant byte first: 0x20005000 gives the bytes 00 50 00 20.
QByteArray word(quint32 value)
{
    QByteArray bytes;
    for (int i = 0; i < 4; ++i)
        bytes += char((value >> (8 * i)) & 0xff);
    return bytes;
}

// A start-up table, then erased flash up to the size.
QByteArray image(quint32 stack, quint32 reset, int size)
{
    // leftJustified pads with 0xff but does not cut, so a size under 8 still yields the full
    // 8-byte table.
    return (word(stack) + word(reset)).leftJustified(size, char(0xff));
}

// Builds one record: byte count, 16-bit address big-endian, type, data, then a checksum that
// brings the sum of all bytes to zero mod 256. It is written as uppercase hex after a colon and
// ended with CR LF. For type 1 with no data, the bytes 00 00 00 01 sum to 1, so the checksum is FF
// and the record reads :00000001FF.
QByteArray hexRecord(int type, quint16 address, const QByteArray &data)
{
    QByteArray record;
    record += char(data.size());
    record += char(address >> 8);
    record += char(address & 0xff);
    record += char(type);
    record += data;
    quint8 sum = 0;
    for (const char byte : std::as_const(record))
        sum += quint8(byte);
    record += char(quint8(-sum));
    return ':' + record.toHex().toUpper() + "\r\n";
}

// The bytes as Intel HEX placed from an address, sixteen to a record.
QByteArray intelHex(quint32 address, const QByteArray &bytes)
{
    // The upper half of the address, big-endian, in a record of its own.
    QByteArray text =
            hexRecord(4, 0, QByteArray().append(char(address >> 24)).append(char(address >> 16)));
    // quint16 keeps only the low 16 bits and no further type 4 record is written, so data placed
    // across a 64 KiB boundary would wrap.
    for (int at = 0; at < bytes.size(); at += 16)
        text += hexRecord(0, quint16((address & 0xffff) + at), bytes.mid(at, 16));
    // The type 1 record ends the file.
    return text + hexRecord(1, 0, QByteArray());
}
} // namespace

// Registers ImageProblem so QTest data columns can carry it.
Q_DECLARE_METATYPE(ImageProblem)

class FirmwareImageTest : public QObject
{
    Q_OBJECT

private slots:
    void check_data();
    void check();
};

void FirmwareImageTest::check_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The file's size where it is not that of the bytes.
    QTest::addColumn<qint64>("size");
    QTest::addColumn<ImageProblem>("problem");
    // For damaged HEX, the line named, as an editor counts the file's lines.
    QTest::addColumn<int>("line");

    // The sample image is the valid baseline that several rows below cut or re-encode.
    const QByteArray good = firmwareImage();
    QTest::newRow("the sample image") << good << qint64(-1) << ImageProblem::None << 0;
    // Counted from address 0, a reset address of 0xc1 lies inside the 3000-byte image, so an image
    // linked at the boot alias passes.
    QTest::newRow("linked at the boot alias")
            << image(0x20005000, 0x000000c1, 3000) << qint64(-1) << ImageProblem::None << 0;
    QTest::newRow("stack at the start of RAM")
            << image(0x10000000, 0x08000101, 512) << qint64(-1) << ImageProblem::None << 0;
    // 0x080001ff is offset 511 of the 512-byte image, its last byte, and is odd. The later
    // 0x08000201 is offset 512, one past the end.
    QTest::newRow("reset in the image's last bytes")
            << image(0x20005000, 0x080001ff, 512) << qint64(-1) << ImageProblem::None << 0;

    QTest::newRow("empty") << QByteArray() << qint64(-1) << ImageProblem::Empty << 0;
    // Fewer bytes than the 8-byte start-up table is Truncated, while no bytes at all is Empty.
    QTest::newRow("4 bytes") << word(0x20005000) << qint64(-1) << ImageProblem::Truncated << 0;
    QTest::newRow("7 bytes") << good.left(7) << qint64(-1) << ImageProblem::Truncated << 0;
    // No bytes are passed, only a size of 17 × 1024 × 1024 = 17825792, so the size must be judged
    // before any content is read.
    QTest::newRow("17 MiB, never read")
            << QByteArray() << qint64(17) * 1024 * 1024 << ImageProblem::TooLarge << 0;

    // The text's first four bytes, read as a little-endian stack address, fall outside RAM.
    QTest::newRow("a text file") << QByteArray("Kestrix firmware release notes\n").repeated(100)
                                 << qint64(-1) << ImageProblem::StackNotInRam << 0;
    QTest::newRow("a zip archive")
            << QByteArray("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10).leftJustified(600, 'x')
            << qint64(-1) << ImageProblem::StackNotInRam << 0;
    // A fixed seed keeps the noise the same on every run. fillRange writes 1024 words over the
    // 4096 bytes.
    QRandomGenerator random(20261208);
    QByteArray noise(4096, 0);
    random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    QTest::newRow("random bytes") << noise << qint64(-1) << ImageProblem::StackNotInRam << 0;
    QTest::newRow("stack in flash")
            << image(0x08002000, 0x08000101, 512) << qint64(-1) << ImageProblem::StackNotInRam << 0;
    // Per the row names, 0x40000000 lies just past RAM, while 0x10000000 at RAM's start is
    // accepted.
    QTest::newRow("stack just past RAM")
            << image(0x40000000, 0x08000101, 512) << qint64(-1) << ImageProblem::StackNotInRam << 0;
    // Reset addresses must be odd, with the Thumb bit set. 0x08000100 lies inside the image, so
    // only that rule fails.
    QTest::newRow("even reset address")
            << image(0x20005000, 0x08000100, 512) << qint64(-1) << ImageProblem::ResetNotThumb << 0;
    QTest::newRow("reset just past the image") << image(0x20005000, 0x08000201, 512) << qint64(-1)
                                               << ImageProblem::ResetOutsideImage << 0;
    // 0x08008101 lies past the 3000 bytes counted from 0x08000000, so an image linked behind a
    // boot loader is refused.
    QTest::newRow("linked at 0x08008000, behind a boot loader")
            << image(0x20005000, 0x08008101, 3000) << qint64(-1) << ImageProblem::ResetOutsideImage
            << 0;

    // The sample image as HEX placed at 0x08000000. Its first line is the type 4 record
    // :020000040800F2, where 02+04+08 = 0x0E and 0x100 − 0x0E = 0xF2.
    const QByteArray hex = intelHex(0x08000000, good);
    QTest::newRow("HEX") << hex << qint64(-1) << ImageProblem::None << 0;
    QTest::newRow("HEX with line feeds alone")
            << QByteArray(hex).replace("\r\n", "\n") << qint64(-1) << ImageProblem::None << 0;
    // CR CR LF, LF alone and CR alone are all accepted as line ends.
    QTest::newRow("HEX with CR CR LF, converted twice")
            << QByteArray(hex).replace("\r\n", "\r\r\n") << qint64(-1) << ImageProblem::None << 0;
    QTest::newRow("HEX with CR alone")
            << QByteArray(hex).replace("\r\n", "\r") << qint64(-1) << ImageProblem::None << 0;
    // As a toolchain writes firmware linked at 0: no address record, and
    // where to start in a start-segment record.
    QTest::newRow("HEX from 0, with a start-segment record")
            << QByteArray(intelHex(0, image(0x20005000, 0x000000c1, 256)))
                       .replace(hexRecord(4, 0, QByteArray(2, '\0')),
                               hexRecord(3, 0, QByteArray::fromHex("000000c1")))
            << qint64(-1) << ImageProblem::None << 0;
    QTest::newRow("HEX with a wrong checksum") << QByteArray(hex).replace(":10000000", ":10000001")
                                               << qint64(-1) << ImageProblem::BadHex << 2;
    QTest::newRow("HEX damaged on line 3, after a blank line 2")
            << QByteArray(hex).replace("\r\n:10000000", "\r\n\r\n:10000001") << qint64(-1)
            << ImageProblem::BadHex << 3;
    QTest::newRow("HEX with CR CR LF, damaged on line 3")
            << QByteArray(hex).replace("\r\n", "\r\r\n").replace(":10000000", ":10000001")
            << qint64(-1) << ImageProblem::BadHex << 3;
    // A line of 0 leaves the detail's prefix unchecked, so only the problem is compared.
    QTest::newRow("HEX with a character that is no hex digit")
            << QByteArray(hex).replace("FEE7", "FEG7") << qint64(-1) << ImageProblem::BadHex << 0;
    // Taking half of the text drops the final type 1 record and may split a record.
    QTest::newRow("HEX cut off before its end")
            << hex.left(hex.size() / 2) << qint64(-1) << ImageProblem::BadHex << 0;
    // Both rows place data 0x8000 past their base address. Either start is refused, unlike the
    // start-segment row placed at 0.
    QTest::newRow("HEX whose data starts at 0x08008000")
            << intelHex(0x08008000, image(0x20005000, 0x08008101, 256)) << qint64(-1)
            << ImageProblem::HexNotAtFlashStart << 0;
    QTest::newRow("HEX whose data starts at 0x00008000")
            << intelHex(0x00008000, image(0x20005000, 0x00008101, 256)) << qint64(-1)
            << ImageProblem::HexNotAtFlashStart << 0;
    // An end record alone holds no bytes, so HEX with no data is Empty, as an empty raw file is.
    QTest::newRow("HEX with no data")
            << hexRecord(1, 0, QByteArray()) << qint64(-1) << ImageProblem::Empty << 0;
    // Decoded HEX goes through the same start-up table rules as raw bytes.
    QTest::newRow("HEX of a text file") << intelHex(0x08000000, "Kestrix firmware release notes\n")
                                        << qint64(-1) << ImageProblem::StackNotInRam << 0;
}

void FirmwareImageTest::check()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(ImageProblem, problem);
    QFETCH(int, line);

    // A negative size means the file's size is that of the bytes.
    const ImageCheck check = checkFirmwareImage(bytes, size < 0 ? bytes.size() : size);
    QCOMPARE(int(check.problem), int(problem));
    // Only damaged HEX rows give a line, and the detail must then start with "line N: ".
    if (line > 0)
        QVERIFY2(check.detail.startsWith(QStringLiteral("line %1: ").arg(line)),
                qPrintable(check.detail));

    const QString path = QStringLiteral("/home/ana/fw.bin");
    const RunCause refusal = firmwareImageRefusal(path, check);
    // A refusal exists exactly when the checker found a problem.
    QCOMPARE(refusal.isNull(), problem == ImageProblem::None);
    if (!refusal.isNull()) {
        // One line names the file and the rule, for the log and the details.
        QVERIFY2(refusal.technical.startsWith(refusalLine("the firmware file " + path + ' ')),
                qPrintable(refusal.technical));
        // The checker's detail is carried whole, and the refusal stays a single line.
        QVERIFY(refusal.technical.contains(check.detail));
        QVERIFY(!refusal.technical.contains('\n'));
        QCOMPARE(refusal.file, path);
    }
}

KESTRIX_TEST_APPLESS_MAIN(FirmwareImageTest)
#include "tst_firmwareimage.moc"
