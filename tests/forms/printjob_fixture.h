// The fixture of the print/processing template's tests over a real database:
// the session's Libraries, run options of the report entry VNSTANTICIPI with
// the user's rights on it, the start of a component on the template by
// ProgID (its form loaded, not shown), and the trace lines and questions the
// form left. Each test's form is unloaded at its end.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/forms/answer_source.h"
#include "platform/forms/form.h"
#include "tests/framework/correlation/correlation_fixture.h"

namespace orv::test {

// The test print job every print-template test opens by ProgID.
inline constexpr const char* kTestPrintJob = "ORVTestPrintJob.clsUrProva";
// The trace lines of a launch that runs to its end.
inline const std::vector<std::string> kFullRun{"FWK_STAMPE | BEGIN | LanciaStampa", "FWK_STAMPE | BEGIN | LanciaStampa - post Fase0",
                                               "FWK_STAMPE | END | LanciaStampa - post Fase0", "FWK_STAMPE | END | LanciaStampa"};

class PrintJobFixture : public CorrelationTest {
protected:
    static constexpr const char* kSubVoce = "VNSTANTICIPI";
    static Variant callWith(const Variant& obj, std::string_view name, std::vector<Variant> args) { return call(obj, name, args); }

    void SetUp() override {
        CorrelationTest::SetUp();
        if (HasFatalFailure()) return;
        grant(kSubVoce, "LMIC");
        libraries_ = Variant(CreateObject("ORVClientApp.clsLibraries"));
        callWith(libraries_, "Inizializza", {Variant::byRef(tx_), Variant::byRef(info_)});
        opzioni_ = Variant(CreateObject("ORVSystem.clsElabOpzioni"));
        letProperty(opzioni_, "CodiceSubvoce", Variant(kSubVoce));
        letProperty(opzioni_, "NomeReport", Variant("anticipi.rpt"));
        letProperty(opzioni_, "DesQueryUte", Variant("Stampa anticipi"));
        letProperty(opzioni_, "IndTipoElab", Variant("R"));
        letProperty(opzioni_, "ModalitaEsecuzioneForm", Variant(int32_t{3}));  // loaded, not shown
        forms::answers().clear();
    }
    void TearDown() override {
        if (isForm() && form()->loaded()) {
            try {
                form()->Unload();
            } catch (const ComError&) {
            }
        }
        formVar_ = entry_ = libraries_ = opzioni_ = caller_ = Variant();
        forms::answers().clear();
        CorrelationTest::TearDown();
        if (!export_.empty()) ::unsetenv("ORV_EXPORT_DIR");
    }

    // The client framework's exports of this test go to a folder of its own
    // (ORV_EXPORT_DIR), empty at the start; a test that exports calls this in its SetUp.
    void useExportFolder() {
        export_ = std::filesystem::path(std::getenv("TMPDIR")) / "export" / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(export_);
        ::setenv("ORV_EXPORT_DIR", export_.c_str(), 1);
    }
    std::filesystem::path export_;

    // Starts the component `progId` for the caller in caller_; the form it opened in formVar_.
    void start(const std::string& progId, const std::string& tipoChiamante, const std::string& defaultBKG,
               const std::string& whereFissa) {
        entry_ = Variant(CreateObject(progId));
        Variant ind(int16_t{4}), pianifica = Variant::nothing();
        callWith(entry_, "Avvia",
                 {Variant::byRef(caller_), Variant(codQuery_), Variant(tipoChiamante), Variant(whereFissa), Variant::nothing(),
                  Variant::nothing(), Variant::byRef(libraries_), Variant::byRef(opzioni_), Variant(false), Variant::nothing(),
                  Variant::byRef(ind), Variant::byRef(pianifica), Variant(false), Variant(defaultBKG)});
        formVar_ = callWith(entry_, "frmAvvioStampaElab", {});
    }
    bool isForm() const { return formVar_.holdsObject(); }
    Ref<forms::Form> form() const { return query<forms::Form>(formVar_.asUnknown()); }
    // The texts of the questions asked since the last clear.
    static std::vector<std::string> asked() {
        std::vector<std::string> out;
        for (const auto& q : forms::answers().asked()) out.push_back(q.text);
        return out;
    }
    // The texts of the notices made since the last clear.
    static std::vector<std::string> noticeTexts() {
        std::vector<std::string> out;
        for (const auto& q : forms::answers().notices()) out.push_back(q.text);
        return out;
    }

    Variant libraries_, entry_, opzioni_, formVar_ = Variant::nothing(), caller_ = Variant::nothing();
    int32_t codQuery_ = 0;  // the user query the entry starts on
};

}  // namespace orv::test
