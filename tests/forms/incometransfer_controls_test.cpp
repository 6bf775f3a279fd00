// The income-transfer form's wrapper table and registration arrays: where
// keys land, the empty last slot, the description boxes left out, the four
// labels being those of the code fields with a lookup, and the classes of
// the wrappers.
#include <gtest/gtest.h>

#include <map>

#include "forms/incometransfer/tf_controls.h"

namespace orv::incometransfer {
namespace {

TEST(IncomeTransferControls, RegistrationArraysHoldTheKeysInCreationOrder) {
    const auto nomi = NomiClassiVisuali();
    const std::pair<int, const char*> posti[] = {{0, "cod_azienda_da"}, {13, "flg_tf_tesmo"}, {38, "cod_area"},
                                                 {39, "cod_attivita"},  {42, "flg_export_sole_da_z"}, {44, "flg_cu_inps"}};
    for (auto [i, chiave] : posti) {
        EXPECT_EQ(nomi[static_cast<size_t>(i)], chiave) << i;
        EXPECT_EQ(IndiceClassiVisuali(chiave), i) << chiave;
    }
    EXPECT_EQ(nomi[45], "");
    for (size_t i = 0; i < 45; ++i) EXPECT_FALSE(nomi[i].empty()) << i;
    for (const char* chiave : {"des_azienda_da", "des_azienda_a", "des_attivita", "des_area", ""})
        EXPECT_EQ(IndiceClassiVisuali(chiave), -1) << chiave;
}

TEST(IncomeTransferControls, WrapperClassesAndLabels) {
    const std::vector<const Field*>& wrappers = Wrappers();
    ASSERT_EQ(wrappers.size(), 53u);
    std::map<Kind, int> perClasse;
    std::vector<std::string_view> etichettati;
    for (const Field* w : wrappers) {
        ++perClasse[w->kind];
        if (w->kind == Kind::Label) {
            EXPECT_FALSE(w->registered()) << w->control;
            etichettati.push_back(w->captionOf);
        }
    }
    EXPECT_EQ(perClasse[Kind::Text], 15);
    EXPECT_EQ(perClasse[Kind::Check], 29);
    EXPECT_EQ(perClasse[Kind::Combo], 5);
    EXPECT_EQ(etichettati,
              (std::vector<std::string_view>{"txtcod_azienda_da", "txtcod_azienda_a", "txtcod_area", "txtcod_attivita"}));
    // Each label's wrapper is made right after the text wrapper of its field.
    for (size_t i = 1; i < wrappers.size(); ++i)
        if (wrappers[i]->kind == Kind::Label) {
            EXPECT_EQ(wrappers[i - 1]->control, wrappers[i]->captionOf);
        }
}

}  // namespace
}  // namespace orv::incometransfer
