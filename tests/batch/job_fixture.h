// What the batch tests share: a fresh company database on each engine with
// the tables the jobs touch, the built components registered, and the calls
// of a job as callers make them (late-bound, by ProgID): the frame's
// AvviaElabora over one set of arguments, the trace lines and the status
// records a run left.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "platform/com/class_registry.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "tests/support/db_fixture.h"

namespace orv::test {

inline constexpr const char* kUtilitaFrame = "ORVBGUtilitaAzi.clsElabora";
inline constexpr const char* kUtilitaJob = "ORVBGUtilitaAzi.clsCrUtilitaAzi";
inline constexpr const char* kStampeFrame = "ORVBGLanciaStampe.clsElabora";
inline constexpr const char* kStampeJob = "ORVBGLanciaStampe.clsCrLanciaStampe";

// One job's arguments, each a variable the callee may change.
struct JobCall {
    Variant controlli = Variant::nothing(), formule, parametri, transazione, azione, errori, warning, where{""},
            gestVal = Variant::nothing(), info, opzioni, elabSystem = Variant::nothing(), sql{""},
            bloccanti{false}, objectParam = Variant::nothing(), pianifica = Variant::nothing();
    bool attiva = false;

    std::array<Variant, 17> frameArgs() {
        return {Variant::byRef(controlli), Variant::byRef(formule),  Variant::byRef(parametri),
                Variant::byRef(transazione), Variant::byRef(azione), Variant::byRef(errori),
                Variant::byRef(warning),   Variant::byRef(where),    Variant::byRef(gestVal),
                Variant::byRef(info),      Variant::byRef(opzioni),  Variant::byRef(elabSystem),
                Variant::byRef(sql),       Variant(attiva),          Variant::byRef(bloccanti),
                Variant::byRef(objectParam), Variant::byRef(pianifica)};
    }
    // The argument list of ValidaElaborazione and Elabora.
    std::array<Variant, 16> jobArgs() {
        return {Variant::byRef(controlli), Variant::byRef(formule), Variant::byRef(parametri),
                Variant::byRef(transazione), Variant::byRef(errori), Variant::byRef(warning),
                Variant::byRef(where),     gestVal,                 info,
                Variant::byRef(opzioni),   Variant::byRef(elabSystem), Variant::byRef(sql),
                Variant(attiva),           Variant(vb::CBool(bloccanti)), Variant::byRef(objectParam),
                Variant::byRef(pianifica)};
    }
    int32_t word() const { return vb::CLng(azione); }
};

class JobTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (HasFatalFailure()) return;
        createTables({"SY_TRACE", "SY_MESSAGGI", "SY_STATO_ELAB", "SY_CODA_ELAB", "SY_EVENTI", "SY_EVENTI_SOLLEVATI",
                      "SY_MODULI_ATTIVI", "CA_ANAGRAFICHE", "CG_DOCIVAT_DF", "CG_DOCIVAT_DF_COL", "CO_CAUCON",
                      "CO_DOCUMENTI_PN", "CO_SCADENZE", "CO_PAGAMENTI", "MG_ARTICOLI", "MG_COMMESSE_RIG"});
    }

    static Variant create(const char* progId) { return Variant(CreateObject(progId)); }

    // A controls bag of the utilities job with the flags given set to "1".
    Variant controls(std::initializer_list<const char*> on = {}) {
        Variant job = create(kUtilitaJob);
        Variant tr = newTransaction();
        std::array<Variant, 2> a{Variant::byRef(tr), Variant::nothing()};
        Variant bag = call(job, "TornaControlli", a);
        for (const char* key : on) {
            std::array<Variant, 2> set{Variant(key), Variant("1")};
            call(bag, "ImpostaValore", set);
        }
        return bag;
    }

    JobCall newCall(int32_t word, Variant controlli = Variant::nothing()) {
        JobCall c;
        c.controlli = std::move(controlli);
        c.transazione = newTransaction();
        c.azione = Variant(word);
        c.info = create("ORVSystem.clsInfoSystem");
        c.opzioni = create("ORVSystem.clsElabOpzioni");
        return c;
    }

    static bool run(const char* frameProgId, JobCall& c) {
        Variant frame = create(frameProgId);
        auto args = c.frameArgs();
        return vb::CBool(call(frame, "AvviaElabora", args));
    }

    // The status records' code pairs ("0/5") in order.
    std::vector<std::string> statuses() {
        std::vector<std::string> out;
        auto rows = raw().query("SELECT cod_stato1, cod_stato2 FROM SY_STATO_ELAB ORDER BY prg_stato", {});
        while (rows->next()) out.push_back(vb::CStr(rows->value(0)) + "/" + vb::CStr(rows->value(1)));
        return out;
    }
};

// The entries of an error or warning list: number, text, source, field.
struct Entry {
    std::string number, text, source, field;
    bool operator==(const Entry&) const = default;
};
inline std::vector<Entry> entries(const Variant& list) {
    std::vector<Entry> out;
    const Variant& l = list.deref();
    if (!l.isArray() || !l.asArray().allocated()) return out;
    const SafeArray& a = l.asArray();
    for (int32_t i = a.lbound(2); i <= a.ubound(2); ++i)
        out.push_back({vb::CStr(a.at(0, i)), vb::CStr(a.at(1, i)), vb::CStr(a.at(2, i)), vb::CStr(a.at(3, i))});
    return out;
}
inline std::ostream& operator<<(std::ostream& o, const Entry& e) {
    return o << "{" << e.number << ", " << e.text << ", " << e.source << ", " << e.field << "}";
}

}  // namespace orv::test
