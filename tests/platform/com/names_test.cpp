// Names without regard to case: the hash the name tables use agrees with
// sameName for every length around its eight-byte steps.
#include "platform/com/names.h"

#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

namespace orv {
namespace {

TEST(Names, NamesEqualWithoutRegardToCaseHashEqual) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"a", "A"},
        {"cod_cap", "COD_CAP"},
        {"cod_anag", "COD_ANAG"},     // eight bytes
        {"cod_anagr", "Cod_Anagr"},   // nine
        {"des_ragione_sociale_estesa", "DES_RAGIONE_SOCIALE_ESTESA"},
        {"ExtensionId", "extensionid"},
    };
    NameHash hash;
    for (const auto& [a, b] : cases) {
        ASSERT_TRUE(sameName(a, b)) << a;
        EXPECT_EQ(hash(a), hash(b)) << a;
    }
    // Names that differ only past the first eight bytes, or in length, are told apart.
    std::unordered_map<std::string, int, NameHash, NameEqual> table{
        {"cod_anagra", 1}, {"cod_anagra_sede", 2}, {"cod_anag", 3}, {"Flg_Pers_Fis", 4}};
    EXPECT_EQ(table.at(std::string("COD_ANAGRA")), 1);
    EXPECT_EQ(table.find(std::string_view("cod_anagra_SEDE"))->second, 2);
    EXPECT_EQ(table.find(std::string_view("cod_ANAG"))->second, 3);
    EXPECT_EQ(table.find(std::string_view("flg_pers_fis"))->second, 4);
    EXPECT_EQ(table.find(std::string_view("cod_anagr")), table.end());
    EXPECT_EQ(table.find(std::string_view("cod_anagra_sed")), table.end());
}

}  // namespace
}  // namespace orv
