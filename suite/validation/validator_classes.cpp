/*
 * Lists the validation classes as constant rows and turns each row into an entry for the suite's
 * COM module. A row's index is its identity: it is compiled into a pair of functions that pass it
 * to validatorInfo and newValidator, which find the same row again through validatorClasses(). The
 * rows are fixed at compile time, so references to them last as long as the program. The tables of
 * a correlation are kept as one comma-separated text, which tableList() splits when a validator is
 * made.
 */
#include "suite/validation/validator_classes.h"

#include <array>
#include <utility>


namespace orv::validation {
namespace {

using enum ValidatorKind;
// Marks a row with no interface of its own: its member table then carries the identity of the
// kind's interface, and queryMore answers nothing extra for it.
constexpr Guid kNone{};

// The order of the tables in a Correlation row counts twice: table i is matched with element i of
// the recordset array, and the first table is taken as the master whose shared key columns a
// detail row may leave empty. The closing flags go by position: numbersSites, sdk,
// numbersRecordSites. So clsVcSedi with true, true hands out site numbers and serves the stateless
// calls, while clsVcSediDiverse needs false, false before its true to reach the third flag.
constexpr std::array kClasses{
    // The table objects' validators.
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_VETTORI", guid("{E54ADB85-4A25-444B-800E-016176599ADD}"), kNone, "CO_VETTORI"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_VETTORI_MEZ", guid("{D552AE8F-3CA5-4E93-A8E2-D5219DE41238}"), kNone, "CO_VETTORI_MEZ"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_GRUCLIFOR", guid("{7051FDB1-504A-40C6-B87D-C183C4B6DDAE}"), kNone, "CO_GRUCLIFOR"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_GRUCLIFOR_PDC", guid("{1D80696C-B2CE-4F48-A984-A561986CA425}"), kNone, "CO_GRUCLIFOR_PDC"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_SEDI_AGE", guid("{D596B017-EBEF-44F2-81D7-FBA1251C222B}"), kNone, "CO_SEDI_AGE"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCA_PRIVACY_CONS", guid("{32FB6D33-9227-4103-8E40-A5D4AE6970C2}"), kNone, "CA_PRIVACY_CONS"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCA_DELEG_INTRA", guid("{19AB087D-6401-4B9B-A758-26F8492208AA}"), kNone, "CA_DELEG_INTRA"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCA_ANAGRAFICHE", guid("{36AB9747-C0E3-404C-82A4-CF329F488D65}"), kNone, "CA_ANAGRAFICHE"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCA_ANAGRAFICHE_STO", guid("{642EC803-31A7-4A16-BE73-C5A980984F01}"), kNone, "CA_ANAGRAFICHE_STO"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCA_SEDI", guid("{9243D521-C952-45F9-9DCA-D6263F11DA63}"), kNone, "CA_SEDI"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR", guid("{038CB199-62CD-41D8-8E51-0EA29EE0589D}"),
                   guid("{40687333-9AFF-44ED-BFCA-054A0482CA1B}"), "CO_CLIFOR"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_PIACONT", guid("{1285555D-0D71-4E95-B019-82DAC68550AC}"),
                   guid("{7B4C697F-3CB5-4B1A-B329-9ED0BC4502BE}"), "CO_CLIFOR_PIACONT"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_SALDI_V", guid("{CBF8EED3-F8E0-4C60-AA59-061A2C2C306A}"),
                   guid("{B91DDABA-D867-43A2-9B8B-511829687B83}"), "CO_CLIFOR_SALDI_V"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_ESER", guid("{11A68A5D-7268-491B-A8AA-5C2EEB3343AA}"),
                   guid("{09B32D70-DB50-4DC2-AA19-3AB7C1B6D4D6}"), "CO_CLIFOR_ESER"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_PROG", guid("{33C081C4-98CC-4142-AB9B-021C25762DED}"),
                   guid("{1D4EDEED-B3A6-4BEA-8702-0D9D83534657}"), "CO_CLIFOR_PROG"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_DICH_INT", guid("{A942A475-5CBC-46E3-AF84-193E1CB21C83}"),
                   guid("{9338FFC0-CBF0-49B7-AFAD-9F3E272B19EA}"), "CO_DICH_INT"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_BANCHE", guid("{47FE8179-9E0C-4931-B381-B1D56C0470A1}"),
                   guid("{590C5F99-5F46-43AE-845D-ED84FA450E99}"), "CO_CLIFOR_BANCHE"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_TESTI", guid("{53EF4A45-3709-4549-99C6-18F9EE18968E}"),
                   guid("{5F442877-F365-4028-8683-21FAB5ED8B0A}"), "CO_CLIFOR_TESTI"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_TESTI_LN", guid("{CCF5125B-96B9-4AB5-9CBE-26DC0F30B6EE}"),
                   guid("{1D645E18-65F7-419E-AE18-D5726F3933E8}"), "CO_CLIFOR_TESTI_LN"},
    ValidatorClass{Table, "ORVVAAnag.clsVaDT_CLIFOR_CORR", guid("{65D5FC81-09A9-471E-B624-29107932E754}"),
                   guid("{80645FE0-34BB-4C18-A384-6592EEAE4783}"), "DT_CLIFOR_CORR"},
    ValidatorClass{Table, "ORVVAAnag.clsVaCO_CLIFOR_EMAIL", guid("{EC374062-E2D8-4EFE-93D2-F999278FB1AC}"),
                   guid("{580FF449-3193-42C5-8387-857FC682CF13}"), "CO_CLIFOR_EMAIL"},
    // The CRM prospects' validators.
    ValidatorClass{Table, "ORVVACrm.clsVaCA_PROSPECT", guid("{483D3BB8-13C8-4903-87D7-0FC3622E9FCF}"), kNone, "CA_PROSPECT"},
    ValidatorClass{Table, "ORVVACrm.clsVaCO_PROSPECT", guid("{4BC77AFD-ABD8-4C3F-B8F9-D84A6D719CF9}"), kNone, "CO_PROSPECT"},
    ValidatorClass{Table, "ORVVACrm.clsVaCA_CONTATTI", guid("{92350F2F-274D-4973-A8BC-4959888410CE}"), kNone, "CA_CONTATTI"},
    // The VAT codes' validator.
    ValidatorClass{Table, "ORVVAIva.clsVaCA_IVA", guid("{ACC319C2-25A9-4F1B-BF8A-DDA6CC864C2B}"), kNone, "CA_IVA"},
    // The deferred-VAT links' validator.
    ValidatorClass{Table, "ORVVAIvaDifferita.clsVaCG_DOCIVAT_DF_COL", guid("{0B6E4D92-71A8-4C3F-95E2-D8A1F3C70B51}"),
                   kNone, "CG_DOCIVAT_DF_COL"},
    // The correlations' validators.
    ValidatorClass{Correlation, "ORVVAAnag.clsVcAnagrafiche", guid("{D12D2DAE-2761-477A-A60E-C8D11AB201C8}"), kNone,
                   "CA_ANAGRAFICHE,CA_ANAGRAFICHE_STO,CA_CONTATTI,CA_DELEG_INTRA", false, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcSedi", guid("{75D8D981-3594-4194-8BB9-A17B9957415A}"), kNone,
                   "CA_SEDI,CO_SEDI_AGE", true, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcSediDiverse", guid("{E8F9179A-2EF9-4244-9CBE-7657F81EFE5D}"), kNone,
                   "CA_ANAGRAFICHE,CA_SEDI,CO_SEDI_AGE", false, false, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcCliFor", guid("{FAB171EE-03C5-46B2-92D7-68D52DB78505}"), kNone,
                   "CO_CLIFOR,CO_CLIFOR_PIACONT,CO_CLIFOR_SALDI_V,CO_CLIFOR_ESER,CO_CLIFOR_PROG,CO_DICH_INT,"
                   "CO_CLIFOR_BANCHE", false, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcCliForDett", guid("{E64B18A9-C3FB-4B2B-958B-3833D7BEBA76}"), kNone,
                   "CO_CLIFOR,DT_CLIFOR_CORR"},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcCliForBanca", guid("{1A00DAFC-A11C-4B30-ADCA-9272761A3A67}"), kNone,
                   "CO_CLIFOR_BANCHE", false, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcCliForTesti", guid("{DC734662-F3F8-4F5C-94A5-03EFDAC74CF5}"), kNone,
                   "CO_CLIFOR_TESTI,CO_CLIFOR_TESTI_LN"},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcCliforMail", guid("{D0FC4BC9-ECD5-4478-9391-9C5D828B3693}"), kNone,
                   "CO_CLIFOR,CO_CLIFOR_EMAIL"},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcVettori", guid("{18961BC2-4213-4F46-AF9F-647D83796B30}"), kNone,
                   "CO_VETTORI,CO_VETTORI_MEZ", false, true},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcGruCliFor", guid("{760B7703-7118-4DA7-8D49-1395AD9F1711}"), kNone,
                   "CO_GRUCLIFOR,CO_GRUCLIFOR_PDC"},
    ValidatorClass{Correlation, "ORVVAAnag.clsVcConsPrivacy", guid("{B39F266C-B493-41DF-8043-D6A7F8488EDD}"), kNone,
                   "CA_PRIVACY_CONS"},
    ValidatorClass{Correlation, "ORVVAIva.clsVcIva", guid("{B348A37F-888B-49F0-A7B1-C78528608A37}"), kNone, "CA_IVA"},
};

// A module entry holds plain function pointers: one pair per row, told apart by the row's index.
template <size_t Row>
const ClassInfo& infoAt() {
    // The index is a template argument because a plain function pointer cannot carry data:
    // infoAt<3> and infoAt<4> are two functions with two addresses.
    return validatorInfo(Row);
}
template <size_t Row>
Ref<IUnknown> createAt() {
    return newValidator(Row);
}
template <size_t... Rows>
std::vector<ClassEntry> entries(std::index_sequence<Rows...>) {
    // The pack expands in ascending order, so entry 0 is infoAt<0> with createAt<0>, and the
    // entries keep the order of the rows.
    return {ClassEntry{&infoAt<Rows>, &createAt<Rows>}...};
}

}  // namespace

// Splits at the commas without trimming, so a space after a comma would become part of the name.
// In "CO_VETTORI,CO_VETTORI_MEZ", 25 characters long, the comma is found at 10, so the first name
// is characters 0 to 9; start moves to 11, no other comma follows, and the rest up to 25 is the
// second name. Start is then 26 and the loop ends. Even an empty text gives one (empty) name, so
// the result has at least one element.
std::vector<std::string> ValidatorClass::tableList() const {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= tables.size()) {
        size_t end = tables.find(',', start);
        // Without this the last piece would set start to npos + 1, which wraps to 0, and the loop
        // would begin again at the first name.
        if (end == std::string_view::npos) end = tables.size();
        out.emplace_back(tables.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

// The span points into the constant array, so a caller may keep a reference to a row, as Checks
// does with its class.
std::span<const ValidatorClass> validatorClasses() { return kClasses; }

// The number of entries comes from the array itself, so a row added to kClasses gets its two
// functions and its module entry without a change here.
std::vector<ClassEntry> classEntries() { return entries(std::make_index_sequence<kClasses.size()>{}); }

}  // namespace orv::validation
