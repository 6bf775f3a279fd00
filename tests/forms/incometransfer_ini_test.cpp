// The hand-over from the external tax product: a real INI file read as its
// writer lays it out (values read whole, even past 254 characters), the
// values taken over from it and from the caller's bag, a named file that is
// missing or a year that is not a number, and the rule of the export boxes
// with and without a hand-over.
#include <gtest/gtest.h>

#include <fstream>

#include "forms/incometransfer/tf_ini.h"
#include "forms/printjob/printjob_entry.h"
#include "platform/com/class_registry.h"
#include "platform/com/com_error.h"
#include "platform/com/dispatch.h"
#include "platform/com/vb.h"
#include "platform/com/guid.h"
#include "tests/support/components.h"

namespace orv::incometransfer {
namespace {

namespace fs = std::filesystem;

// The values are read as the form reads them: by ReadINI of the entry class created by its ProgID.
class IncomeTransferIni : public ::testing::Test {
protected:
    // Each test works in a directory of its own; the GUID in its name keeps tests that run at the
    // same time out of each other's files. The components are registered before CreateObject,
    // because the class is looked up by its ProgID.
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orv-tfredditi-" + Guid::random().str());
        fs::create_directories(dir_);
        test::registerBuiltComponents();
        entry_ = Variant(CreateObject("ORVURTfRedditi.clsUrTfRedditi"));
    }
    // The fixture drops its reference to the entry object before the directory is removed.
    void TearDown() override {
        entry_ = Variant();
        fs::remove_all(dir_);
    }

    std::string ReadINI(const fs::path& file, const std::string& sezione, const std::string& variabile) {
        std::vector<Variant> a{Variant(file.string()), Variant(sezione), Variant(variabile)};
        return vb::CStr(call(entry_, "ReadINI", a));
    }
    // The reader captures the fixture, so it must not be kept beyond the test that asked for it.
    LettoreIni lettore() {
        return [this](const std::string& f, const std::string& s, const std::string& v) { return ReadINI(f, s, v); };
    }

    // Every call writes the same consegna.ini and truncates what was there, so a path already put
    // in a bag reads the new text after a second call. The stream is a temporary and closes at the
    // end of its statement, so the text is on disk before the path is returned. Binary mode keeps
    // the line ends as given.
    fs::path scrivi(const std::string& testo) {
        const fs::path p = dir_ / "consegna.ini";
        std::ofstream(p, std::ios::binary) << testo;
        return p;
    }

    fs::path dir_;
    Variant entry_;
};

TEST_F(IncomeTransferIni, ReadsValuesAsTheProductWritesThem) {
    const std::string lungo(300, 'x');
    // Section and key differ in case from the names asked for, so matching must ignore case.
    // [Altro] comes first with another P_Iva, which a reader that ignored sections would return.
    // Blanks around a value go, and so do the quotes and the blanks inside them.
    const fs::path f = scrivi("[Altro]\nP_Iva=00000000000\n[redditi]\nP_IVA =  01234567890  \nC_Fiscale=\"  RSSMRA80A01H501U \"\n"
                              "Nome_File_Xml=" + lungo + "\nChiamante=\n");
    EXPECT_EQ(ReadINI(f, "Redditi", "P_Iva"), "01234567890");
    EXPECT_EQ(ReadINI(f, "Redditi", "C_Fiscale"), "RSSMRA80A01H501U");
    EXPECT_EQ(ReadINI(f, "Redditi", "Nome_File_Xml"), lungo) << "a long value is not cut at 254 characters";
    // An empty value, an absent key, an absent section and an absent file all read as an empty
    // string. A caller that must know whether the file exists has to check that separately.
    EXPECT_EQ(ReadINI(f, "Redditi", "Chiamante"), "");
    EXPECT_EQ(ReadINI(f, "Redditi", "Anno"), "");
    EXPECT_EQ(ReadINI(f, "Mancante", "P_Iva"), "");
    EXPECT_EQ(ReadINI(dir_ / "nessuno.ini", "Redditi", "P_Iva"), "");
}

// ReadINI answers at its own DISPID, a call by that DISPID reads as a call by
// name does, and joining it to the template's members renumbers none of theirs.
TEST_F(IncomeTransferIni, ReadINIIsAMemberOfTheEntryClassAtItsDispId) {
    const fs::path f = scrivi("[Redditi]\nCod_Azienda= 77 \n");
    auto disp = entry_.asObject<IDispatch>();
    ASSERT_TRUE(disp);
    EXPECT_EQ(disp->getIdOfName("readini"), 0x6003000f);
    std::vector<Variant> a{Variant(f.string()), Variant("Redditi"), Variant("Cod_Azienda")};
    const Variant v = disp->invoke(0x6003000f, InvokeKind::Method, a);
    // The type is asserted before the conversion, since CStr would also turn a numeric 77 into the
    // expected text.
    ASSERT_EQ(v.type(), VarType::String);
    EXPECT_EQ(vb::CStr(v), "77");
    EXPECT_EQ(disp->getIdOfName("Chiusura"), printjob::dispid::Chiusura);
    EXPECT_EQ(disp->getIdOfName("IUserObjectApplElab_AvviaElaborazioneRichiamataAppl"),
              printjob::dispid::AvviaElaborazioneRichiamataAppl);
    // One argument out of three must be refused with a ComError, not completed with defaults.
    std::vector<Variant> troppoPochi{Variant(f.string())};
    EXPECT_THROW(disp->invoke(0x6003000f, InvokeKind::Method, troppoPochi), ComError);
}

TEST_F(IncomeTransferIni, TakesOverTheHandOver) {
    const fs::path f = scrivi("[Redditi]\nP_Iva=01234567890\nC_Fiscale=RSSMRA80A01H501U\nCod_Azienda=77\n"
                              "Nome_File_Xml=/tmp/out.xml\nChiamante=Unico\n");
    // Records the calls to the mapping, so the test can check the name and the flag it receives.
    // The prefix makes the result traceable: Unico becomes the control flg_da_Unico.
    std::vector<std::pair<std::string, bool>> chiesti;
    auto mappa = [&](const std::string& nome, bool b) {
        chiesti.emplace_back(nome, b);
        return "flg_da_" + nome;
    };
    const std::map<std::string, std::string> bag{
        {"FILE_INI", f.string()}, {"AZIENDA", "000123"}, {"ANNO_REDDITI", "2017"}, {"PATH_FILE", "/srv/redditi"}};
    CostantiIni nomi;
    auto d = LeggiDatiFileIni(bag, nomi, lettore(), mappa);
    ASSERT_TRUE(d);
    EXPECT_EQ(nomi.FILE_INI_SECTION_REDDITI, "Redditi") << "the names are set once the file is found";
    // The maps are compared whole, so an extra control fails as well as a missing one. The period
    // is the year before ANNO_REDDITI: 2017 in the bag gives 2016. AZIENDA from the bag fills both
    // ends of the company range, while Cod_Azienda from the file goes only to INI_COD_AZI.
    const std::map<std::string, std::string> attesi{
        {"INI_PI", "01234567890"}, {"INI_CF", "RSSMRA80A01H501U"}, {"INI_COD_AZI", "77"},
        {"cod_azienda_da", "000123"}, {"cod_azienda_a", "000123"},   {"INI_ANNO", "2016"},
        {"periodo_anno", "2016"},     {"des_pathtemp", "/srv/redditi"}, {"flg_da_Unico", "1"}};
    EXPECT_EQ(d->controlli, attesi);
    EXPECT_EQ(d->fileXmlExp, "/tmp/out.xml");
    EXPECT_EQ(chiesti, (std::vector<std::pair<std::string, bool>>{{"Unico", true}}));

    // The bag still names this file, so only its contents change. An absent P_Iva still sets its
    // control, to an empty text, whereas an empty Nome_File_Xml leaves fileXmlExp without a value.
    scrivi("[Redditi]\nNome_File_Xml=\n");
    d = LeggiDatiFileIni(bag, nomi, lettore(), mappa);
    ASSERT_TRUE(d);
    EXPECT_FALSE(d->fileXmlExp);
    EXPECT_EQ(d->controlli.at("INI_PI"), "");
    EXPECT_EQ(d->controlli.at("flg_da_"), "1") << "an empty caller name is mapped like any other";

    // ConsegnaInCorso is true for a named file that does not exist, so it does not tell whether
    // the data can be read; LeggiDatiFileIni answers that by returning no result.
    auto senzaFile = bag;
    senzaFile["FILE_INI"] = (dir_ / "nessuno.ini").string();
    EXPECT_TRUE(ConsegnaInCorso(senzaFile));
    CostantiIni vuoti;
    EXPECT_FALSE(LeggiDatiFileIni(senzaFile, vuoti, lettore(), mappa));
    EXPECT_EQ(vuoti.FILE_INI_SECTION_REDDITI, "") << "no file: the names stay empty";

    // The INI file exists here, so it is the year that fails. 2017x begins with a valid number and
    // must still be refused: a conversion that stops at the first non-digit would let it through.
    for (const char* anno : {"", "duemila", "2017x"}) {
        auto cattivo = bag;
        cattivo["ANNO_REDDITI"] = anno;
        EXPECT_THROW(LeggiDatiFileIni(cattivo, nomi, lettore(), mappa), ComError) << anno;
    }
}

// The income utility by its ProgID names the entry of the caller that started the transfer.
TEST_F(IncomeTransferIni, CallerNameMappedByTheIncomeUtility) {
    Variant util(CreateObject("ORVUtilRedditi.clsUtilRedditi"));
    auto mappa = [&](const std::string& nome, bool b) {
        std::vector<Variant> a{Variant(nome), Variant(b)};
        return vb::CStr(call(util, "TornaFlagChiamante", a));
    };
    const fs::path f = scrivi("[Redditi]\nChiamante= Redditi 24/Unico \n");
    CostantiIni nomi;
    auto d = LeggiDatiFileIni({{"FILE_INI", f.string()}, {"ANNO_REDDITI", "2017"}}, nomi, lettore(), mappa);
    ASSERT_TRUE(d);
    // The blanks around the value are gone after reading; the mapping then lower-cases the name
    // and puts an underscore for the inner space and the slash.
    EXPECT_EQ(d->controlli.at("flg_chiamante_redditi_24_unico"), "1");
    EXPECT_EQ(mappa("", true), "flg_chiamante");
}

TEST(IncomeTransferExport, ExportBoxesWithAndWithoutAHandOver) {
    struct Caso {
        const char* esporta;
        bool consegna;
        const char* esportaDopo;
        bool esportaAbilitato;
        const char* daZ;
        bool validaAbilitato;
        const char* valida;
        bool frame;
    };
    // Without a hand-over the dependent boxes follow flg_redditi_sole. With one, that box ends
    // ticked and locked whatever it held, the flg_export_sole_da_z tick is cleared, and validation
    // stays available.
    const Caso casi[] = {
        {"1", false, "1", true, "1", true, "1", true},
        {"0", false, "0", true, "0", false, "0", false},
        {"2", false, "2", true, "0", false, "0", false},  // only exactly 1 counts as ticked
        {"0", true, "1", false, "0", true, "1", false},  // the frame is left as it was
        {"1", true, "1", false, "0", true, "1", false},
    };
    for (const Caso& c : casi) {
        // The starting values are the opposite of what the rule may produce: both dependent boxes
        // ticked and the frame hidden. A 0 or a visible frame afterwards can therefore only come
        // from the rule.
        Stato s = statoIniziale();
        s.imposta("flg_redditi_sole", c.esporta);
        s.imposta("flg_valida_xml", "1");
        s.imposta("flg_export_sole_da_z", "1");
        s["frmSole"].visibile = false;
        RegolaRedditiSole(s, c.consegna);
        SCOPED_TRACE(std::string(c.esporta) + (c.consegna ? " hand-over" : ""));
        EXPECT_EQ(s.testo("flg_redditi_sole"), c.esportaDopo);
        EXPECT_EQ(s["flg_redditi_sole"].abilitato, c.esportaAbilitato);
        EXPECT_EQ(s.testo("flg_export_sole_da_z"), c.daZ);
        // Outside the table because it holds for every row: this box is locked even where it ends
        // ticked.
        EXPECT_FALSE(s["flg_export_sole_da_z"].abilitato);
        EXPECT_EQ(s["flg_valida_xml"].abilitato, c.validaAbilitato);
        EXPECT_EQ(s.testo("flg_valida_xml"), c.valida);
        EXPECT_EQ(s["frmSole"].visibile, c.frame);
    }
}

}  // namespace
}  // namespace orv::incometransfer
