// clsBtCA_SEDI: the table object of CA_SEDI, one row per site of a subject.
// A save about to write marks the transfer status of the pending rows
// (setting 32: "R"/"F" become "M", or "I" for a row added since the read) and,
// when the bag says the CRM module is in use, keeps each pending site's CRM
// prospect in step, stopping before the write at the first row that leaves
// errors or blocking warnings. The delete warns (0x8004256C) when the current
// site still has a linked prospect; the warning blocks as any other.
#pragma once

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kCaSedi{
    "clsBtCA_SEDI", "ORVBGAnag.clsBtCA_SEDI", "CA_SEDI", "ORVVAAnag.clsVaCA_SEDI",
    guid("{89EFE2AF-46AC-4850-9310-5024C885CE0A}"), guid("{1D21DB06-C0D0-4FEF-A17D-D2E82C17A322}")};

// The warning of a site being deleted whose prospect is still linked.
inline constexpr int32_t kProspectCollegato = static_cast<int32_t>(0x8004256C);

class SitesFrame : public TableFrame {
public:
    using TableFrame::TableFrame;

    Ref<ado::Recordset> salva(SaveCall& call) override;
    // The template's delete behind the linked-prospect check of the current row.
    void cancella(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& errori, Variant& warning,
                  bool bloccanti);

private:
    static void body(TableFrame& f, SaveCall& c);
    // False when a row left errors or blocking warnings: nothing is to be written.
    bool followProspects(SaveCall& c);

    // The prospect of the site on the current row of `rs` (sites_prospect.cpp):
    // delete mode (a deleted row, or `cancella`) warns of a linked prospect;
    // save mode gives the site a GUID and saves its prospect through the CRM
    // table objects. Traps nothing; never moves or filters `rs`.
    void AggiornaProspectDaSede(Variant& transazione, const Ref<ado::Recordset>& rs, int32_t azione, Variant& errori,
                                Variant& warning, const Variant& info, bool bloccanti, bool cancellazione);
    void warnLinkedProspect(Variant& transazione, const Ref<ado::Recordset>& rs, Variant& warning);
    void saveProspect(Variant& transazione, const Ref<ado::Recordset>& rs, int32_t azione, Variant& errori,
                      Variant& warning, const Variant& info, bool bloccanti);
};

using clsBtCA_SEDI = TableObject<kCaSedi, SitesFrame>;

}  // namespace orv::masterdata
