// The VAT-code maintenance: the form frmURIva (a maintenance form over CA_IVA
// through ORVBGIva.clsCrIva, its fields a catalogue of data) and its entry
// class clsURIva, which the suite's shell creates as "ORVURIva.clsURIva".
#pragma once

#include "forms/maintenance/maintenance_entry.h"

namespace orv::vatcodes {

extern const maintenance::MaintenanceDescriptor kFrmURIva;
extern const maintenance::EntryDescriptor kClsURIva;

class frmURIva final : public maintenance::MaintenanceForm {
public:
    frmURIva() : MaintenanceForm(kFrmURIva) {}
};

class clsURIva final : public maintenance::MaintenanceEntry {
public:
    static const ClassInfo& classInfo();
    clsURIva() : MaintenanceEntry(kClsURIva) {}

protected:
    const ClassInfo& info() const override { return classInfo(); }
};

}  // namespace orv::vatcodes
