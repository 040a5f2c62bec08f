/*
 * Holds the signature table of the script natives to its rules: lookups by name, by index and by
 * position in the table must lead to the same entry, and unknown keys to null or -1. A few entries
 * are also pinned with their index, result type and parameter types.
 */
#include "game/api/apisignatures.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "script/scriptvalue.h"

using namespace script;
using world::ApiSignature;

TEST(ApiSignatures, LookupsByNameAndIndexAgree) {
    const auto table = world::ApiSignatures();
    ASSERT_EQ(table.size(), static_cast<size_t>(world::API_FUNCTION_COUNT));
    std::set<std::string> names;
    for (int k = 0; k < world::API_FUNCTION_COUNT; ++k) {
        const ApiSignature *s = world::ApiSignatureAt(k);
        // The addresses are compared, so a lookup has to return the table's own entry and not a
        // copy.
        ASSERT_EQ(s, &table[k]);
        EXPECT_TRUE(names.insert(s->name).second) << "twice: " << s->name;
        EXPECT_EQ(world::ApiSignatureIndex(s->name), k);
        EXPECT_EQ(world::FindApiSignature(s->name), s);
        // Results and parameters are value types the machine converts to.
        EXPECT_LT(s->returnType, TYPE_COUNT) << s->name;
        for (uint8_t t : s->Params()) EXPECT_LT(t, TYPE_COUNT) << s->name;
    }
}

TEST(ApiSignatures, NamesOutsideTheTableAndIndicesOutsideItFindNothing) {
    // Names match exactly: other case, a trailing space or an extra digit must not find Rand or
    // LevelCallBack.
    for (const char *name : {"", "rand", "RAND", "Rand ", "Nope", "LevelCallBack2"}) {
        EXPECT_EQ(world::FindApiSignature(name), nullptr) << name;
        EXPECT_EQ(world::ApiSignatureIndex(name), -1) << name;
    }
    EXPECT_EQ(world::ApiSignatureAt(-1), nullptr);
    EXPECT_EQ(world::ApiSignatureAt(world::API_FUNCTION_COUNT), nullptr);
}

TEST(ApiSignatures, TableOrderAndSignatures) {
    // The index is the position in the table. A native inserted ahead of one of these shifts it
    // and fails here, which guards the order as well as the types.
    struct Case {
        const char *name;
        int index;
        uint8_t returnType;
        std::vector<uint8_t> params;
    } cases[] = {
        {"RegisterTimeEvent", 0, TYPE_VOID, {TYPE_INT, TYPE_STRING}},
        {"CreateObject", 2, TYPE_RESOURCE, {TYPE_STRING, TYPE_STRING}},
        {"SetProperty", 4, TYPE_VOID, {TYPE_RESOURCE, TYPE_STRING, TYPE_ANY}},
        {"SetMatrix", 5, TYPE_VOID, {TYPE_RESOURCE, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT, TYPE_FLOAT}},
        {"GetProperty", 6, TYPE_ANY, {TYPE_RESOURCE, TYPE_STRING}},
        {"Rand", 11, TYPE_INT, {}},
        {"Cos", 23, TYPE_FLOAT, {TYPE_INT}},
        {"GetPlayerName", 49, TYPE_STRING, {}},
        {"LevelCallBack", 63, TYPE_VOID, {TYPE_INT}},
    };
    for (const Case &c : cases) {
        const ApiSignature *s = world::FindApiSignature(c.name);
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(world::ApiSignatureIndex(c.name), c.index) << c.name;
        EXPECT_EQ(s->returnType, c.returnType) << c.name;
        EXPECT_EQ(std::vector<uint8_t>(s->Params().begin(), s->Params().end()), c.params) << c.name;
    }
}
