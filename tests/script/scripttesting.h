#pragma once
// Helpers for script tests: a panic hook that throws instead of ending the process, so a test
// can look at the panic text and the run error that caused it.

#include <gtest/gtest.h>

#include <string>

#include "script/panic.h"

namespace scripttest {

struct PanicThrown {
    std::string text;
};

inline void ThrowingPanicHook(const char *text) { throw PanicThrown{text}; }

// Installs the throwing hook for the lifetime of the object.
struct ThrowOnPanic {
    ThrowOnPanic() { script::SetPanicHook(ThrowingPanicHook); }
    ~ThrowOnPanic() { script::SetPanicHook(nullptr); }
};

inline const char *RUN_ERROR_TEXT =
    "PANIC RunError/Runerror\n---------------------\n in file Plugins\\Script\\CLEXEC line#531.!!!\n";

}  // namespace scripttest

// Expects statement to end in a run error (and the exact run-error panic text).
#define EXPECT_RUN_ERROR(statement)                                                  \
    do {                                                                             \
        bool panicked_ = false;                                                      \
        try {                                                                        \
            statement;                                                               \
        } catch (const scripttest::PanicThrown &p_) {                                \
            panicked_ = true;                                                        \
            EXPECT_EQ(p_.text, scripttest::RUN_ERROR_TEXT);                          \
        }                                                                            \
        EXPECT_TRUE(panicked_) << "no run error from " #statement;                   \
    } while (0)

#define EXPECT_PANIC_TEXT(statement, expected)                                       \
    do {                                                                             \
        bool panicked_ = false;                                                      \
        try {                                                                        \
            statement;                                                               \
        } catch (const scripttest::PanicThrown &p_) {                                \
            panicked_ = true;                                                        \
            EXPECT_EQ(p_.text, expected);                                            \
        }                                                                            \
        EXPECT_TRUE(panicked_) << "no panic from " #statement;                       \
    } while (0)
