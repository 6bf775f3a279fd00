// The restore command of the VAT-code maintenance: changes kept or discarded
// by the answer, a record without changes read again without a question.
#include <gtest/gtest.h>

#include "tests/forms/maintenance_fixture.h"

namespace orv::test {
namespace {

using VatRestore = MaintenanceTest;

TEST_P(VatRestore, RestoreDiscardsTheChangesOnlyWhenTheUserSaysSo) {
    addCode("10", "Iva 10%");
    struct Case {
        const char* what;
        bool change;
        int32_t answer;  // 0: no question expected
        const char* shown;
        int16_t state;
    } cases[] = {
        {"changes kept", true, forms::mb::No, "Cambiata", 1},
        {"changes discarded", true, forms::mb::Yes, "Iva 10%", 2},
        {"nothing to discard", false, 0, "Iva 10%", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        startOn("10");
        forms::answers().clear();
        if (c.change) {
            type("txtdes_iva", "Cambiata");
            focus("txtprc_iva");
        }
        // Another user changes the description meanwhile: a re-read shows it.
        raw().execute("UPDATE CA_IVA SET des_iva = 'Iva 10%' WHERE cod_iva = '10'", {});
        if (c.answer) forms::answers().script(Variant(c.answer));
        tool("mnuRipristina");
        EXPECT_EQ(forms::answers().asked().size(), c.answer ? 1u : 0u);
        EXPECT_EQ(textOf("txtdes_iva"), c.shown);
        EXPECT_EQ(stato(), c.state);
        EXPECT_EQ(des("10"), "Iva 10%");  // a restore never saves
        callWith(formVar_, "Lancia_Form_Unload", {Variant(true)});
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, VatRestore, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
