// The macro binding of the VAT-code form, ORVURIva.clsVBIva: the object a
// user's macro project is attached to. It holds one variable per field of the
// form (the 46 of macro_events.h, bound by AgganciaControllo; a field the form
// lacks stays Nothing), the form and its services, and relays every macro
// event of the field wrappers and every form-level event to the attached
// project as events of __clsVBIva, by-reference arguments as the raiser's own
// variables. An error a macro raises inside an event is shown through the
// answer source and goes no further: the form stays usable, and the Pre
// events of the steps that write or print (tool click, print, delete, save)
// are then cancelled, so the record stays as it was. The currency settings
// set as GestValuta hand their decimals events (VBACambiaImpostazioniDecimali
// Pre/Post) to the project as they come, the cancel flag by reference.
#pragma once

#include <array>
#include <string>

#include "forms/vatcodes/macro_events.h"
#include "platform/com/dispatch.h"
#include "platform/com/events.h"

namespace orv::vatcodes {

class clsVBIva final : public DispatchObject<clsVBIva, IDispatch> {
public:
    static const ClassInfo& classInfo();
    clsVBIva();
    ~clsVBIva() override;

    // Internal operations of the entry class and the form.
    void Connetti(Variant& activator, Variant& vbaSystem, Variant& vbaGest, bool tolerate);
    void Riconnetti();
    void AgganciaControllo(Variant& wrapper);
    void Disconnetti();
    void MostraListaMacro();

    // Services offered to macro code.
    void SetFocusControllo(const std::string& strControllo);
    void AggiungiBottoneAToolBar(const std::string& nome, const std::string& caption, const std::string& pathImmagine);
    void NotificaLetturaNonConsentita(Variant& errori);
    bool permission(const char* flag) const;
    void setPermission(const char* flag, bool value);
    void AgganciaDebug(Variant& vbaSystem, Variant& vbaGest);

    // Raises event `id` with `args` (by-reference slots as given) to the attached project.
    void raise(DispId id, std::span<Variant> args);
    // A wrapper event of field `field`, as the wrapper raised it.
    void relay(size_t field, DispId wrapperEvent, std::span<Variant> args);

    bool Connected = false;
    Variant Macros;
    Variant MtRuntime = Variant::nothing(), MTDlls = Variant::nothing(), VBAColControlli = Variant::nothing();
    std::array<Variant, kMacroFieldCount> controls;  // the public variables, Nothing until bound
    // FormUser, GestValuta, Infosystem, Transazione, GestStato, GestAbilProfiliUtenti.
    std::array<Variant, 6> services;
    EventSource& events() noexcept { return events_; }

private:
    class Twin;
    struct Bound {
        Ref<IUnknown> wrapper;
        Ref<Twin> twin;
        uint32_t cookie = 0;
    };
    void unbind(size_t field) noexcept;
    // GestValuta: the currency settings whose decimals events go to the project as 37 and 38.
    void setGestValuta(const Variant& valuta);
    void unhookValuta() noexcept;
    void report(const MacroEventInfo& e, const ComError& error);

    Variant activator_ = Variant::nothing(), vbaSystem_ = Variant::nothing(), vbaGest_ = Variant::nothing();
    Variant utilita_;
    std::array<Bound, kMacroFieldCount> bound_;
    Ref<IUnknown> valuta_;
    uint32_t valutaCookie_ = 0;
    EventSource events_;
};

}  // namespace orv::vatcodes
