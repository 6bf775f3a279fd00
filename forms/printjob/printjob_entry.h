// The entry class of a print/processing component (IUserStampaElabBKG): the
// shell starts it with the menu entry's settings and the run options; it
// creates the form, hands it its state, loads it and then shows it, records a
// test case or runs the job unattended. It also closes, minimises and raises
// the window, and starts from another application's processing by the menu
// definition of a sub-item. A failed start unloads the form it created and
// gives a caller that it disabled its window back.
#pragma once

#include <string_view>

#include "forms/printjob/printjob_form.h"
#include "platform/com/dispatch.h"

namespace orv::printjob {

struct EntryDescriptor {
    std::string_view className;  // "clsUrTfRedditi"
    std::string_view progId;     // "ORVURTfRedditi.clsUrTfRedditi"
    Guid clsid, dispIid;
    Ref<PrintJobForm> (*newForm)();
    // The caller kind of a start by another application's processing: "Z" sets the
    // caller's zoom state around the start; "P" has the window disable the caller's form.
    std::string_view tipoChiamanteAppl = "Z";
};

// The DISPIDs of the entry class's own members on its default interface.
namespace dispid {
inline constexpr DispId UsaUltimeImpoStampa = 0x40030001;  // i_blnUsaUltimeImpoStampa
inline constexpr DispId StampaDefinitiva = 0x68030000;
inline constexpr DispId NumeroPagineStampate = 0x60030008;
inline constexpr DispId Chiusura = 0x60030009;
inline constexpr DispId frmAvvioStampaElab = 0x6003000a;
inline constexpr DispId AvviaElaborazioneRichiamataAppl = 0x6003000e;  // IUserObjectApplElab_AvviaElaborazioneRichiamataAppl
}  // namespace dispid

// The suite's interface of a print/processing entry.
inline constexpr Guid kIUserStampaElabBKG = guid("{7C569D24-95D1-4DD9-B2C4-03EEBB0D0A0D}");

class PrintJobEntry : public ComObject<IDispatch> {
public:
    explicit PrintJobEntry(const EntryDescriptor& d) : d_(d) {}
    static ClassInfo buildInfo(const EntryDescriptor& d);

    struct AvviaArgs {
        Variant& callback;
        int32_t codQuery;
        std::string tipoChiamante, whereFissa;
        Variant parametriReport, parametriUs;
        Variant& libraries;
        Variant& opzioni;
        bool stampaDefinitiva;
        Variant vbaGest;
        Variant& indElab;
        Variant& pianifica;
        bool usaUltimeImpoStampa;
        std::string defaultBKG;
        int32_t codMetaQuery, defaultOutputMultipli;
    };
    void Avvia(AvviaArgs& a);

    // The start from another application's processing (the menu definition of
    // `subVoceDaChiamare` read for the current user).
    struct ApplStartArgs {
        Variant& callback;
        std::string subVoceDaChiamare, subVoceChiamante;
        Variant& libraries;
        Variant& transazione;
        Variant& utilita;
        Variant& pianifica;
        Variant& nomiCampi;
        Variant& valoriCampi;
        std::string nomeReport;
        Variant& objectParam;
        Variant& opzioni;
        bool lanciaGestione;
    };
    void IUserObjectApplElab_AvviaElaborazioneRichiamataAppl(ApplStartArgs& a);
    void Termina();
    void Chiusura();
    void Minimizza();
    void PortaInPrimoPiano(int32_t hwnd);
    int32_t Hwnd() const noexcept { return hwnd_; }
    bool StampaDefinitiva() const noexcept { return stampaDefinitiva_; }
    void setStampaDefinitiva(bool v);
    int32_t NumeroPagineStampate() const { return form ? form->NumeroPagineStampate : 0; }
    bool i_blnUsaUltimeImpoStampa = false;

    Ref<PrintJobForm> form;

    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;
    const ClassInfo* typeInfo() override { return &info(); }

protected:
    virtual const ClassInfo& info() const = 0;
    // The suite's interface IUserStampaElabBKG and the class's default interface, both on its dispatch.
    void* queryMore(const Guid& iid) noexcept override {
        return iid == kIUserStampaElabBKG || iid == d_.dispIid ? static_cast<IDispatch*>(this) : nullptr;
    }

private:
    Variant member(const Variant& libraries, std::string_view key) const;
    const EntryDescriptor& d_;
    int32_t hwnd_ = 0;
    bool stampaDefinitiva_ = false;
    Variant vbaGest_ = Variant::nothing(), vbaSystem_ = Variant::nothing();
};

}  // namespace orv::printjob
