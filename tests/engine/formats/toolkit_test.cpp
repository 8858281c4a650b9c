// The readers' shared toolkit: the bounded byte reader and writer, the
// whole-file read, the name rules and the reader status.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include <zelvans/result.h>

#include "formats/byte_reader.h"
#include "formats/byte_writer.h"
#include "formats/file_bytes.h"
#include "formats/names.h"
#include "formats/reader_status.h"
#include "test_paths.h"

namespace {

using zelvans::ByteReader;
using zelvans::ByteWriter;
using zelvans::ReaderStatus;

// Little-endian decoding: 34 12 gives 0x1234, 78 56 34 12 gives 0x12345678, and 00 00 80 BF is the
// IEEE pattern 0xBF800000, which is -1.0f. 1+2+4+4 = 11 bytes, so the reader ends exactly at the
// end.
TEST(ByteReader, DecodesLittleEndianFields) {
    const std::uint8_t bytes[] = {0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x00, 0x80, 0xBF};
    ByteReader in(bytes, sizeof bytes);
    EXPECT_EQ(in.U8(), 0xAB);
    EXPECT_EQ(in.U16(), 0x1234);
    EXPECT_EQ(in.U32(), 0x12345678u);
    EXPECT_EQ(in.F32(), -1.0f);
    EXPECT_TRUE(in.ok());
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(in.offset(), sizeof bytes);
}

// A read that does not fit fails, consumes nothing, and every later read
// fails too, even one that would fit.
TEST(ByteReader, AShortReadFailsAndStaysFailed) {
    const std::uint8_t bytes[] = {1, 2, 3};
    ByteReader in(bytes, sizeof bytes);
    // Four bytes are needed and three remain, so the read returns 0 and the offset stays at 0.
    EXPECT_EQ(in.U32(), 0u);
    EXPECT_FALSE(in.ok());
    EXPECT_EQ(in.offset(), 0u);
    // One byte would fit, but after a failure every read returns 0.
    EXPECT_EQ(in.U8(), 0u);
    EXPECT_EQ(in.Take(1), nullptr);
    // Skip(0) and Fits(0, 1) are refused as well, so the failed state overrides even requests that
    // need no bytes.
    EXPECT_FALSE(in.Skip(0));
    EXPECT_FALSE(in.Fits(0, 1));
}

TEST(ByteReader, FitsNeverOverflowsOnHugeCounts) {
    const std::uint8_t bytes[16] = {};
    ByteReader in(bytes, sizeof bytes);
    // 4 × 4 = 16 fits the 16 bytes exactly, and 5 × 4 = 20 does not.
    EXPECT_TRUE(in.Fits(4, 4));
    EXPECT_FALSE(in.Fits(5, 4));
    // A count near the size_t maximum must be refused, not allowed to wrap around into a small
    // product.
    EXPECT_FALSE(in.Fits(std::numeric_limits<std::size_t>::max(), 2));
    // A zero in the second argument is refused even though zero bytes would fit.
    EXPECT_FALSE(in.Fits(1, 0));
    EXPECT_TRUE(in.ok());  // asking does not fail the reader
}

TEST(ByteReader, NullDataHoldsNothing) {
    // A null pointer with a non-zero size is treated as no data, and the reader starts out failed.
    ByteReader in(nullptr, 100);
    EXPECT_EQ(in.remaining(), 0u);
    EXPECT_EQ(in.Take(1), nullptr);
    EXPECT_FALSE(in.ok());
}

TEST(ByteWriter, WritesLittleEndianAndReadsBack) {
    // 1+2+4+4+2+2 = 15 bytes, so the writer fills the buffer exactly.
    std::uint8_t bytes[15] = {};
    ByteWriter out(bytes, sizeof bytes);
    out.U8(0xAB);
    out.U16(0x1234);
    out.U32(0x12345678u);
    out.F32(-0.0f);
    out.Zeros(2);
    out.Bytes("xy", 2);
    ASSERT_TRUE(out.ok());
    EXPECT_EQ(out.offset(), sizeof bytes);
    // -0.0f is stored as 00 00 00 80, which differs from +0 only in its sign bit.
    const std::uint8_t expected[] = {0xAB, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0, 0, 0, 0x80, 0, 0, 'x', 'y'};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    ByteReader in(bytes, sizeof bytes);
    // Skips the U8, U16 and U32 (7 bytes) to reach the float.
    in.Skip(7);
    const float zero = in.F32();
    EXPECT_EQ(zero, 0.0f);
    // -0.0f compares equal to 0.0f, so only signbit shows that the sign survived.
    EXPECT_TRUE(std::signbit(zero));
}

// A field that does not fit is not written in part, and nothing after it is.
TEST(ByteWriter, AFieldPastTheEndFailsAndWritesNothingMore) {
    std::uint8_t bytes[6];
    std::memset(bytes, 0xEE, sizeof bytes);
    // The writer is given 5 of the 6 bytes. The sixth, still 0xEE, shows whether anything was
    // written past the limit.
    ByteWriter out(bytes, 5);
    out.U32(0x01020304u);
    // Two bytes are needed but only one remains, so the U16 fails and byte 4 keeps 0xEE.
    out.U16(0x0506);
    EXPECT_FALSE(out.ok());
    // One byte would fit, but after the failure the writer writes nothing, and the offset stays at
    // 4.
    out.U8(7);
    EXPECT_EQ(out.offset(), 4u);
    const std::uint8_t expected[] = {4, 3, 2, 1, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

// A record's writes stay inside it; a record that does not fit fails both.
TEST(ByteWriter, RecordsKeepTheirWritesInside) {
    std::uint8_t bytes[6];
    std::memset(bytes, 0xEE, sizeof bytes);
    ByteWriter out(bytes, sizeof bytes);
    // Record(3) reserves bytes 0..2 and moves the parent past them. The record then writes only
    // inside its own 3 bytes.
    ByteWriter record = out.Record(3);
    record.U16(0x0201);
    // The second U16 needs bytes 2..3, but the record ends at 2. It fails without writing byte 2,
    // and the parent is not affected.
    record.U16(0x0403);
    EXPECT_FALSE(record.ok());
    // The parent writes at offset 3, just after the reserved span, which makes its offset 4.
    out.U8(9);
    EXPECT_TRUE(out.ok());
    EXPECT_EQ(out.offset(), 4u);
    const std::uint8_t expected[] = {1, 2, 0xEE, 9, 0xEE, 0xEE};
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);

    // Only 2 bytes remain for a record of 3, so both the record and the parent fail.
    ByteWriter tooLong = out.Record(3);
    EXPECT_FALSE(tooLong.ok());
    EXPECT_FALSE(out.ok());
    // A write to the failed record leaves the buffer exactly as it was.
    tooLong.U8(1);
    EXPECT_EQ(std::memcmp(bytes, expected, sizeof bytes), 0);
}

TEST(ReadWholeFile, ReadsUpToTheCapAndRefusesMore) {
    const std::string path = zelvans::testing::TempPath("whole.bin");
    const std::vector<unsigned char> content = {1, 2, 3, 4, 5};
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(path, content));
    std::vector<std::uint8_t> bytes;
    // The cap is inclusive: a 5-byte file is accepted with a cap of 5.
    EXPECT_EQ(zelvans::ReadWholeFile(path.c_str(), 5, bytes), ReaderStatus::kOk);
    EXPECT_EQ(bytes, std::vector<std::uint8_t>(content.begin(), content.end()));
    EXPECT_EQ(zelvans::ReadWholeFile(path.c_str(), 4, bytes), ReaderStatus::kTooLarge);
    // A refused read clears the output, so no partial content is left.
    EXPECT_TRUE(bytes.empty());
}

TEST(ReadWholeFile, EmptyMissingAndNoPath) {
    const std::string empty = zelvans::testing::TempPath("empty.bin");
    ASSERT_TRUE(zelvans::testing::WriteFileBytes(empty, {}));
    // The output starts with one element, so the check below shows that it is cleared for an empty
    // file.
    std::vector<std::uint8_t> bytes = {9};
    // A cap of 0 still accepts a file of 0 bytes.
    EXPECT_EQ(zelvans::ReadWholeFile(empty.c_str(), 0, bytes), ReaderStatus::kOk);
    EXPECT_TRUE(bytes.empty());
    const std::string missing = zelvans::testing::TempPath("missing.bin");
    EXPECT_EQ(zelvans::ReadWholeFile(missing.c_str(), 100, bytes), ReaderStatus::kCannotOpen);
    // A null path gives the same status as a missing file.
    EXPECT_EQ(zelvans::ReadWholeFile(nullptr, 100, bytes), ReaderStatus::kCannotOpen);
}

TEST(Names, EqualNoCaseFoldsOnlyAToZ) {
    struct Case {
        const char* a;
        const char* b;
        bool equal;
    };
    // '@'/'`' and '['/'{' differ by 0x20 just as 'A'/'a' do, but they are not letters, so they
    // must stay unequal. The same holds for bytes above 0x7F. A null pointer equals only another
    // null pointer.
    const Case cases[] = {
        {"Hips", "hIPS", true},   {"", "", true},       {"Hip", "Hips", false},  {"Hips", "Hip", false},
        {"@", "`", false},        {"[", "{", false},    {"\xC4", "\xE4", false}, {"\xC4", "\xC4", true},
        {nullptr, nullptr, true}, {nullptr, "", false}, {"", nullptr, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zelvans::EqualNoCase(c.a, c.b), c.equal)
            << (c.a ? c.a : "(null)") << " vs " << (c.b ? c.b : "(null)");
    }
}

TEST(Names, CopyNameCutsTerminatesAndZeroFills) {
    char field[6];
    std::memset(field, 'x', sizeof field);
    // The field holds 5 characters plus the terminator, so "Shoulder" is cut to "Shoul".
    zelvans::CopyName(field, sizeof field, "Shoulder");
    EXPECT_STREQ(field, "Shoul");
    zelvans::CopyName(field, sizeof field, "ab");
    // After the 'x' fill and the longer name, every byte after "ab" must be zero, not just the
    // terminator.
    const char expected[6] = {'a', 'b', 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(field, expected, sizeof field), 0);
    zelvans::CopyName(field, sizeof field, nullptr);
    EXPECT_STREQ(field, "");
}

TEST(ReaderStatus, EachValueHasItsOwnTextAndResultCode) {
    struct Case {
        ReaderStatus status;
        unsigned long result;
    };
    const Case cases[] = {
        {ReaderStatus::kOk, ZELVANS_OK},
        {ReaderStatus::kCannotOpen, ZELVANS_E_FILE},
        {ReaderStatus::kTooLarge, ZELVANS_E_FILE},
        {ReaderStatus::kNotThisFormat, ZELVANS_E_FILE},
        {ReaderStatus::kTruncated, ZELVANS_E_FILE},
        {ReaderStatus::kBadIndex, ZELVANS_E_FILE},
        {ReaderStatus::kTooMany, ZELVANS_E_FILE},
        {ReaderStatus::kNoMemory, ZELVANS_FAIL},
    };
    // Collecting the texts in a set checks that they are distinct: the set ends up as large as the
    // table only if no two statuses share a text.
    std::set<std::string> texts;
    for (const Case& c : cases) {
        const std::string text = zelvans::ReaderStatusText(c.status);
        EXPECT_NE(text, "unknown");
        texts.insert(text);
        // Every non-OK status maps to ZELVANS_E_FILE except kNoMemory, which maps to ZELVANS_FAIL.
        EXPECT_EQ(zelvans::ReaderStatusResult(c.status), c.result) << text;
    }
    EXPECT_EQ(texts.size(), std::size(cases));
}

}  // namespace
