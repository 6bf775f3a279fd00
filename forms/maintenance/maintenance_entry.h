// The entry class of a maintenance program (IUserObject): the suite's shell
// and the other programs start the maintenance through it, on keys, on a new
// record, as the zoom of a grid row, from a lookup field, a grid or a band of
// related programs; it brings the window forward, minimises it, re-targets it
// and closes it. Each start creates a new form; a start that fails after the
// form was loaded unloads it, and re-enables a caller that it had disabled.
// One class serves every maintenance program: an entry descriptor names it.
#pragma once

#include <string_view>

#include "forms/maintenance/maintenance_form.h"
#include "platform/com/dispatch.h"

namespace orv::maintenance {

// Start refusals, raised with their number.
namespace entryerr {
inline constexpr int32_t SubVoceEstranea = static_cast<int32_t>(0x80041DB4);
inline constexpr int32_t NoLettura = static_cast<int32_t>(0x80041DB9);
inline constexpr int32_t NoInserimento = static_cast<int32_t>(0x80041DB7);
inline constexpr int32_t Annullato = static_cast<int32_t>(0x80041439);
inline constexpr int32_t ChiaveVuota = static_cast<int32_t>(0x80041397);
}  // namespace entryerr

struct EntryDescriptor {
    std::string_view className;  // "clsURIva"
    std::string_view progId;     // "ORVURIva.clsURIva"
    Guid clsid, dispIid;
    Ref<MaintenanceForm> (*newForm)();
};

class MaintenanceEntry : public ComObject<IDispatch> {
public:
    explicit MaintenanceEntry(const EntryDescriptor& d) : d_(d) {}
    static ClassInfo buildInfo(const EntryDescriptor& d);

    // The starts.
    void Avvia(Variant& callback, Variant& chiavi, const Variant& bookmark, std::string subVoce, const std::string& tipoElab,
               Variant& libraries, const std::string& report, const std::string& where, const Variant& parRpt, Variant parUs,
               Variant& bag, const Variant& vbaGest);
    void AvviaNuovo(Variant& callback, std::string subVoce, const std::string& tipoElab, Variant& libraries,
                    const std::string& report, const std::string& where, const Variant& parRpt, Variant parUs, Variant& bag,
                    const Variant& vbaGest);
    void AvviaZoom(Variant& callback, Variant& chiavi, const Variant& bookmark, Variant& recordsets, std::string subVoce,
                   const std::string& griglia, const std::string& tipoElab, Variant& libraries, const std::string& report,
                   const std::string& where, const Variant& parRpt, Variant parUs, Variant& bag, const Variant& vbaGest);
    // The three starts from another program; `mode` tells them apart.
    enum class Caller { Lookup, Grid, Band };
    void AvviaRichiamata(Caller mode, Variant& callback, const std::string& desQuery, Variant& rsMenu, const Variant& origin,
                         Variant& chiavi, Variant& libraries, Variant parUs, Variant& collAttive, Variant& bag, const Variant& vbaGest,
                         std::vector<Variant> eventArgs);
    void Richiama(Variant& callback, Variant& chiavi, const Variant& bookmark, Variant& bag);
    void Termina(Variant& annulla);
    bool ChiudiUserForm();
    void ChiusuraUserForm(bool forza);
    void PortaInPrimoPiano(int32_t hwnd);
    void Minimizza();
    int16_t GetStatoForm() const;
    Variant UserForm() const;

    Ref<MaintenanceForm> form;
    int32_t hwnd = 0;

    DispId getIdOfName(std::string_view name) override;
    Variant invoke(DispId id, InvokeKind kind, std::span<Variant> args) override;
    const ClassInfo* typeInfo() override { return &info(); }

protected:
    virtual const ClassInfo& info() const = 0;

private:
    Variant member(const Variant& libraries, std::string_view key) const;
    void checkSubVoce(const Variant& libraries, std::string& subVoce);
    void takeRights(const Variant& libraries, const std::string& subVoce);
    bool right(const char* name) const;
    bool VerificaVBAAbilitato(const Variant& info) const;
    void InizializzaVBA(const Variant& libraries, const Variant& vbaGest, bool tolerate);
    void AgganciaControlliVBA(const Variant& info);
    void raiseStart(std::string_view event, std::vector<Variant> args);
    void begin(const Variant& libraries, std::string& subVoce, bool check, const char* needed, int32_t refusal, const Variant& vbaGest,
               bool tolerate);
    void load(const std::string& subVoce, Variant& libraries, Variant& parUs);
    void show(const Variant& libraries);
    void startProperties(const std::string& tipoElab, const std::string& report, const std::string& where, const Variant& parRpt,
                         const Variant& parUs);
    [[noreturn]] void failWith(const Variant& errori, bool joined);
    void drop();

    const EntryDescriptor& d_;
    bool gate_ = false;
    Variant vbaGest_ = Variant::nothing(), vbaSystem_ = Variant::nothing(), activator_ = Variant::nothing(),
            binding_ = Variant::nothing();
};

}  // namespace orv::maintenance
