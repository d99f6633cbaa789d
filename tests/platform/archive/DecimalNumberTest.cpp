/*
 * Tests decimalValue and decimalParts. decimalValue turns a little-endian mantissa, a power-of-ten
 * exponent, a word count and a sign into a double, and decimalParts splits a double the other way.
 * The second test also sends each value through a DecimalNumber archive and back.
 */
#include "platform/archive/ArchiveFormat.h"
#include "platform/archive/KeyedArchiver.h"
#include "platform/archive/KeyedUnarchiver.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Packs low into bytes 0 to 7 and high into bytes 8 to 15, least significant byte first, giving
// the 16-byte mantissa that decimalValue reads; for example, 1999 (0x07CF) becomes cf 07 followed
// by fourteen zero bytes.
QByteArray mantissaBytes(quint64 low, quint64 high = 0)
{
    QByteArray bytes(16, '\0');
    for (int i = 0; i < 8; ++i) {
        bytes[i] = char((low >> (8 * i)) & 0xFF);
        bytes[8 + i] = char((high >> (8 * i)) & 0xFF);
    }
    return bytes;
}

// Decimal digits read back as the nearest double: money amounts come back as typed.
TEST(DecimalNumber, DigitsAndExponentGiveTheNearestDouble)
{
    // A mantissa of 1999 with exponent -2 must give exactly the double that the literal 19.99
    // gives.
    EXPECT_EQ(decimalValue(mantissaBytes(1999), -2, 1, false), 19.99);
    EXPECT_EQ(decimalValue(mantissaBytes(12345), -2, 1, true), -123.45);
    EXPECT_EQ(decimalValue(mantissaBytes(1), -1, 1, false), 0.1);
    EXPECT_EQ(decimalValue(mantissaBytes(3), 5, 1, false), 300000.0);
    // 2^64 in the fifth word: all eight words are read.
    EXPECT_EQ(decimalValue(mantissaBytes(0, 1), 0, 5, false), 18446744073709551616.0);
    // A length of zero words reads no mantissa, so the result is 0 whatever the bytes hold.
    EXPECT_EQ(decimalValue(mantissaBytes(0), 0, 0, false), 0.0);
    EXPECT_EQ(decimalValue(mantissaBytes(1), 127, 1, false), 1e127);
}

TEST(DecimalNumber, WrittenDigitsReadBackUnchanged)
{
    for (double value : {19.99, 0.1, 1234567.89, -0.005, 99999.99}) {
        const DecimalParts parts = decimalParts(value);
        EXPECT_EQ(decimalValue(parts.mantissa, parts.exponent, parts.length, parts.negative), value) << value;
        const QByteArray archive = KeyedArchiver::archivedData(CodedValue::decimalNumber(value));
        const CodedValue back =
            KeyedUnarchiver::unarchivedObjectOfClasses({ArchiveClass::DecimalNumber}, archive);
        EXPECT_EQ(back.className(), ArchiveClass::DecimalNumber);
        EXPECT_EQ(back.toDouble(), value);
    }
    const DecimalParts price = decimalParts(19.99);
    EXPECT_EQ(price.exponent, -2);
    EXPECT_EQ(price.mantissa.left(2), QByteArray::fromHex("cf07")) << "1999, little-endian";
}

} // namespace
