// The form state manager: its transitions and its permissions as tables of
// cases, the event on every change of state, and codes that are not operations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/com/class_registry.h"
#include "platform/com/vb.h"
#include "platform/forms/gest_stato.h"
#include "tests/support/components.h"
#include "tests/support/expect_error.h"

namespace orv::forms {
namespace {

using test::expectError;

TEST(GestStato, OperationsDoneMoveTheStateAsTheTableSays) {
    struct Case {
        int16_t from;
        bool loading;
        int16_t op;
        int16_t to;
        bool modified;
        bool raised;
    };
    const Case cases[] = {
        {stato::Esistente, false, operazione::Campo, stato::EsistenteModificato, true, true},
        {stato::Nuovo, false, operazione::Campo, stato::NuovoModificato, true, true},
        {stato::EsistenteModificato, false, operazione::Campo, stato::EsistenteModificato, true, false},
        {stato::Esistente, false, operazione::Griglia, stato::EsistenteModificato, true, true},
        {stato::Esistente, true, operazione::Campo, stato::Esistente, false, false},  // a record is being loaded
        {stato::NuovoModificato, false, operazione::Salva, stato::Esistente, false, true},
        {stato::EsistenteModificato, false, operazione::Cancella, stato::Nuovo, false, true},
        {stato::EsistenteModificato, false, operazione::Stampa, stato::EsistenteModificato, false, false},
        {stato::Nuovo, false, operazione::Ritorno, stato::Nuovo, false, false},
        {stato::Esistente, false, operazione::FineElaborazione, stato::Esistente, false, false},
    };
    for (const Case& c : cases) {
        auto s = make<clsGestStato>();
        s->setStato(c.from);
        s->setInCaricamento(c.loading);
        int raised = 0;
        auto sink = make<HandlerSink>();
        sink->on(clsGestStato::kAbilitaDisabilitaGestioniCorrelate, "AbilitaDisabilitaGestioniCorrelate",
                 [&](std::span<Variant>) { ++raised; });
        s->events().connect(query<IUnknown>(sink));
        Variant flag(true);
        s->OperazioneEseguita(c.op, flag);
        EXPECT_EQ(s->Stato(), c.to) << "from " << c.from << " op " << c.op;
        EXPECT_EQ(s->Modificato(), c.modified) << "from " << c.from << " op " << c.op;
        EXPECT_EQ(raised, c.raised ? 1 : 0) << "from " << c.from << " op " << c.op;
    }
}

TEST(GestStato, TheInitialStateIsAnUnchangedExistingOrNewRecord) {
    auto s = make<clsGestStato>();
    s->setModificato(true);
    Variant existing(true);
    s->StatoIniziale(existing);
    EXPECT_EQ(s->Stato(), stato::Esistente);
    EXPECT_FALSE(s->Modificato());
    Variant nuovo(false);
    call(Variant(s), "StatoIniziale", std::span<Variant>(&nuovo, 1));
    EXPECT_EQ(vb::CLng(getProperty(Variant(s), "StatoCorrente")), stato::Nuovo);
}

TEST(GestStato, PermissionsFollowTheRightsTheStateAndTheFlags) {
    test::registerBuiltComponents();
    struct Case {
        const char* revoked;  // the one right switched off, "" for none
        int16_t state;
        bool stampa;
        int16_t op;
        bool allowed;
    };
    const Case cases[] = {
        {"", stato::Nuovo, false, operazione::Nuovo, true},
        {"Inserimento", stato::Nuovo, false, operazione::Nuovo, false},
        {"NuovoConsentito", stato::Esistente, false, operazione::Nuovo, false},
        {"", stato::EsistenteModificato, false, operazione::Salva, true},
        {"Modifica", stato::EsistenteModificato, false, operazione::Salva, false},
        {"Modifica", stato::NuovoModificato, false, operazione::Salva, true},  // a new record needs the insert right
        {"SalvataggioConsentito", stato::NuovoModificato, false, operazione::Salva, false},
        {"", stato::Esistente, false, operazione::Cancella, true},
        {"", stato::Nuovo, false, operazione::Cancella, false},  // nothing to delete
        {"CancellazioneConsentita", stato::Esistente, false, operazione::Cancella, false},
        {"", stato::Esistente, false, operazione::Stampa, false},
        {"", stato::Esistente, true, operazione::Stampa, true},
        {"Modifica", stato::Esistente, false, operazione::Griglia, false},
        {"Inserimento", stato::Esistente, false, operazione::FineElaborazione, true},
    };
    for (const Case& c : cases) {
        Variant rights(CreateObject("ORVProfiliUtenti.clsAbilitazioniProfiliUtenti"));
        for (const char* r : {"Lettura", "Modifica", "Inserimento", "Cancellazione", "SalvataggioConsentito",
                              "CancellazioneConsentita", "NuovoConsentito"})
            letProperty(rights, r, std::string(r) != c.revoked);
        auto s = make<clsGestStato>();
        Variant none = Variant::nothing(), f = none, t = none, b = none, o = none;
        s->Init(f, t, b, o, rights);
        s->setStato(c.state);
        s->stampaAbilitata = c.stampa;
        EXPECT_EQ(s->OperazioneConsentita(c.op), c.allowed) << "op " << c.op << " without " << c.revoked;
    }
}

TEST(GestStato, ACodeThatIsNoOperationOrStateIsRefused) {
    auto s = make<clsGestStato>();
    Variant flag(false);
    expectError([&] { s->OperazioneConsentita(5); }, vberr::InvalidCall);
    expectError([&] { s->OperazioneEseguita(9, flag); }, vberr::InvalidCall);
    expectError([&] { s->setStato(3); }, vberr::InvalidPropertyValue);
    EXPECT_EQ(s->Stato(), stato::Nuovo);
}

}  // namespace
}  // namespace orv::forms
