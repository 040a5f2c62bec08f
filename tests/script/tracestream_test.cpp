/*
 * Checks that a trace stream drops what is appended before its first Reset, then joins values of
 * several types into one text of limited length. The panic tests cover the reporting built on it:
 * a run error leaves its trace text and its context and message behind, and without the hook the
 * process exits with code 1.
 */
#include "script/tracestream.h"

#include <gtest/gtest.h>

#include <string>

#include "script/panic.h"
#include "scripttesting.h"

using namespace script;

TEST(TraceStream, DisabledUntilReset) {
    TraceStream t("test");
    t.Append("dropped");
    EXPECT_FALSE(t.Enabled());
    EXPECT_STREQ(t.Text(), "");
    t.Reset();
    // The 16-bit overloads keep the sign of their argument: unsigned 65535 prints as 65535, signed
    // -2 as -2.
    t.Append("a").Append(nullptr).AppendChar('x').AppendInt(-5).AppendShort(static_cast<uint16_t>(65535));
    t.AppendShort(static_cast<int16_t>(-2)).AppendDouble(1.5);
    EXPECT_STREQ(t.Text(), "a(null)x-565535-21.500000");
    t.Reset();
    EXPECT_STREQ(t.Text(), "");
}

TEST(TraceStream, CutsAtTheBufferEnd) {
    TraceStream t("test");
    t.Reset();
    const std::string chunk(500, 'q');
    for (int k = 0; k < 40; ++k) t.Append(chunk.c_str());
    // The chunks come to 20000 characters, so the text is full with one place kept for the
    // terminator.
    EXPECT_EQ(std::string(t.Text()).size(), static_cast<size_t>(TraceStream::BUFFER_SIZE - 1));
    t.AppendDouble(1e300);  // wider than the scratch; still cut cleanly
    EXPECT_EQ(std::string(t.Text()).size(), static_cast<size_t>(TraceStream::BUFFER_SIZE - 1));
}

TEST(Panic, RunErrorHandsTheTraceText) {
    scripttest::ThrowOnPanic hook;
    EXPECT_RUN_ERROR(RunError("ctx", "msg"));
    EXPECT_EQ(LastRunError().context, "ctx");
    EXPECT_EQ(LastRunError().message, "msg");
    EXPECT_STREQ(TraceStream::Instance().Text(), "Runerror\n---------------------\n");
}

TEST(PanicDeathTest, ExitsWithCodeOneAndTheText) {
    EXPECT_EXIT(Panic("Where", "What", "Plugins\\Script\\Instrs", 293), testing::ExitedWithCode(1),
                "PANIC Where/What in file Plugins.Script.Instrs line#293\\.!!!");
    EXPECT_EXIT(RunError("a", "b"), testing::ExitedWithCode(1), "PANIC RunError/Runerror\n-+\n in file");
}
