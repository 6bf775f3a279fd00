// The control wrappers through which the forms drive their fields: clsEdit
// (text box), clsCheck (check box), clsCombo (combo box) and clsLabel
// (label). One class, FieldWrapper, does the work; the four differ by the
// rows of the member table they answer and by the numbers of their events.
//
// A user change (input on the control) runs the wrapper's actions when it is
// committed: on a text box when the focus leaves it (Validate), on a check or
// combo box at once. The actions, in order: Validazionecampo and Decodifica
// (text; a False validity refuses the value and keeps the focus), the state
// manager is told a field was filled (operation 4), DopoModificato, then
// AggiornamentoDaDipendenza on each dependent in the order they were added,
// then the bound recordset's current row takes the value. LostFocus follows
// when the focus moves on. Each event goes between its macro pair (Pre, the
// event unless Pre cancelled it, Post) while VBAAbilitato is True.
// Values set from code (Valore, ValoreForzato, Value, ValoreTesto) raise
// nothing, unless ChangeEventsFromCode is True: then a value that differs from
// the one held raises DopoModificato and the dependents' events. A value set
// from code that differs from the bound row's is written into the row too.
// A text field's Valore follows its TipoDato: a number (2, 20) or a date (4)
// answers Null when empty and the number or date when its text is one; other
// text stays text, for the field's validation to refuse. Numbers read and show
// in the session's locale ("1.234,56" is 1234.56).
// The lookup (LookUp, while LookUpAbilitata): the wrapper creates the lookup
// object (ProgID LookUpProgId, default "ORVLookUp.clsLookUpCampo") on the table
// TabellaLookUp, raises EventoLookUpInizializza and EventoLookUpImpostaFiltro
// with it, has it run (the user chooses a row through the answer source) and
// raises EventoLookUpFine with its result (1 a row was chosen) and a cancel flag.
#pragma once

#include <string>
#include <vector>

#include "platform/ado/recordset.h"
#include "platform/com/dispatch.h"
#include "platform/com/events.h"
#include "platform/forms/control.h"
#include "platform/forms/gest_stato.h"

namespace orv::forms {

enum class WrapperKind : uint8_t { Edit = 1, Check = 2, Combo = 4, Label = 8 };

// The events of the wrappers, by kind of event; numbers per wrapper kind in field_wrapper.cpp.
enum class WrapperEvent {
    ValidazioneCampo, AggiornamentoDaDipendenza, DopoModificato, Decodifica, EventoLookUpImpostaFiltro,
    EventoLookUpInizializza, EventoLookUpFine, GotFocus, LostFocus, ImpostaChiaviDettaglioDipendente,
};

class FieldWrapper : public ComObject<IDispatch> {
public:
    // For query<FieldWrapper>: the default interface of every wrapper.
    static constexpr Guid iid = guid("{F73FFCDC-7C1C-4095-887E-8FA1E164FC76}");
    explicit FieldWrapper(WrapperKind kind);
    ~FieldWrapper() override;

    WrapperKind kind() const noexcept { return kind_; }
    // The event numbers of this kind: {Pre, Post, the event itself}; 0 where the kind has none.
    struct Numbers {
        DispId pre = 0, post = 0, own = 0;
    };
    Numbers numbers(WrapperEvent e) const;

    // Binds the wrapper to its control; error 13 for a control of another kind.
    void bind(Control& control);
    Control& control() const;  // 91 before binding
    std::string Name() const { return control().name(); }
    void Termina();  // unbinds, drops the dependents and the recordset

    Variant Valore() const;
    void setValore(const Variant& v);  // also ValoreForzato
    int16_t Value() const;
    void setValue(int16_t v);
    void ValoreTesto(const std::string& flag);  // "1" ticks, "0" clears; 380 otherwise
    std::string Testo() const;

    // Runs the field's lookup; the result EventoLookUpFine received (1 a row was chosen).
    int16_t LookUp();

    // The after-change actions for a value that code has just set; returns the validity.
    bool AzioniSuControlloModificato(bool userChange, bool validate);
    void AggiungiDipendente(Ref<FieldWrapper> dependent, std::string options);

    // Combo list: Lista holds (code, text) pairs; items added by text map back to their code.
    void setLista(const Variant& list);
    void SvuotaLista();
    void AggiungiElemento(const std::string& text, int32_t position);

    void setGestoreStato(Ref<clsGestStato> s) { stato_ = std::move(s); }
    // Reads the column NomeCampo of the current row into the control (no events); later user changes write it back.
    void bindRecordset(Ref<ado::Recordset> rs);
    // Shows the tool tip and the lookup setting on the bound control.
    void showSettings();

    bool changeEventsFromCode = false;
    EventSource& events() noexcept { return events_; }
    Variant setting(std::string_view name) const;

    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;
    const ClassInfo* typeInfo() override;

protected:
    void* queryMore(const Guid& i) noexcept override { return i == FieldWrapper::iid ? static_cast<FieldWrapper*>(this) : nullptr; }

private:
    friend struct WrapperRows;
    // Raises one event between its macro pair; `args` are the event's own arguments.
    void fire(WrapperEvent e, std::vector<Variant> args);
    bool actions(bool userChange, bool validate);
    void onControlChange();
    void onValidate(Variant& cancel);
    void setQuietly(const std::function<void()>& set);
    bool macros() const;
    void writeRow();
    void syncRow();

    WrapperKind kind_;
    Ref<Control> control_;
    uint32_t cookie_ = 0;
    bool settingFromCode_ = false, pending_ = false, binding_ = false;
    struct Dependent {
        Ref<FieldWrapper> wrapper;
        std::string options;
    };
    std::vector<Dependent> dependents_;
    std::vector<std::pair<Variant, std::string>> lista_;  // code, text
    std::vector<std::pair<std::string, Variant>> settings_;
    Ref<clsGestStato> stato_;
    Ref<ado::Recordset> rs_;
    Ref<FieldWrapper> campoAssociato_;
    EventSource events_;
};

// The four classes of the control library.
class clsEdit : public FieldWrapper {
public:
    clsEdit() : FieldWrapper(WrapperKind::Edit) {}
};
class clsCheck : public FieldWrapper {
public:
    clsCheck() : FieldWrapper(WrapperKind::Check) {}
};
class clsCombo : public FieldWrapper {
public:
    clsCombo() : FieldWrapper(WrapperKind::Combo) {}
};
class clsLabel : public FieldWrapper {
public:
    clsLabel() : FieldWrapper(WrapperKind::Label) {}
};

}  // namespace orv::forms
