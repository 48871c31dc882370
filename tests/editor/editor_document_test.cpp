// The editor's document and a panel's image, both ways, as plain values: what
// a file opens as and what the document saves as.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/charset.h"
#include "db/panel_image.h"
#include "editor/editor_image.h"
#include "tests/support/full_database.h"

namespace {

// A full Kestrin database as its editor writes it: the parameters, 1000 codes,
// blank texts and no residents.
PanelImage FullKestrinImage() {
  PanelImage image;
  // Every parameter here is inside its control's range (lock time 12 in 1..20, address 3 in 1..4,
  // screen times 4 and 6 in 1..15), so opening this image reports no value brought into range.
  WriteParameters(image,
                  {.lock_time = 12, .panel_address = 3, .address_time = 4, .advert_time = 6});
  WriteAddressText(image, TextOfAscii<AddressText>(""));
  WriteAdvertText(image, TextOfAscii<AdvertText>(""));
  WriteResidents(image, std::vector<Resident>{});
  std::vector<std::uint32_t> codes;
  // The codes step down from 16777215 by 9973, so all 1000 are distinct and in range; the last, i
  // = 999, is 16777215 - 9963027 = 6814188.
  for (std::uint32_t i = 0; i < 1000; ++i) codes.push_back(16777215 - i * 9973);
  WriteAccessCodes(image, codes);
  return image;
}

Resident Stored(std::uint16_t apartment, const std::string& name) {
  // Turns a UTF-8 name into the panel's bytes and pads it as the file stores it; the optional is
  // dereferenced without a check, so the name must only use characters the panel's set has.
  const NameBytes bytes = FormatName(*Utf8ToBytes(name));
  return {apartment, {bytes.begin(), bytes.end()}};
}

PanelImage RoundTrip(PanelModel model, const PanelImage& image) {
  // Uses the image's own parameters as the opened file's, so a document that keeps everything it
  // read writes back the same bytes.
  return ImageOfDocument(model, DocumentOfImage(model, image), ReadParameters(image));
}

TEST(EditorDocumentTest, AFullDatabaseOpensAndSavesAsItsOwnBytes) {
  struct Case {
    const char* name;
    PanelModel model;
    PanelImage image;
    std::size_t residents, codes;
  };
  const Case cases[] = {
      {"Morvane", MODEL_MORVANE, FullMorvaneImage(), 255, 1000},
      {"Kestrin", MODEL_KESTRIN, FullKestrinImage(), 0, 1000},
  };
  for (const Case& c : cases) {
    const EditorSnapshot document = DocumentOfImage(c.model, c.image);
    EXPECT_EQ(document.residents.size(), c.residents) << c.name;
    EXPECT_EQ(document.codes.size(), c.codes) << c.name;
    // An empty change list means opening brought no parameter into range, so a byte-for-byte round
    // trip is possible.
    EXPECT_TRUE(ParameterChanges(c.model, ReadParameters(c.image)).empty()) << c.name;
    EXPECT_TRUE(RoundTrip(c.model, c.image).bytes == c.image.bytes) << c.name;
  }
  // What a Morvane document holds, field by field.
  const EditorSnapshot morvane = DocumentOfImage(MODEL_MORVANE, FullMorvaneImage());
  // The order is lock time, panel address, address time, advert time.
  EXPECT_EQ(morvane.parameters, (std::array<int, 4>{7, 2, 9, 12}));
  // Cells 0 to 31 hold the address text and 32 onward the advert text, so cells[31] is the
  // address's last position and cells[32] the advert's first.
  EXPECT_EQ(morvane.cells[0], "S");
  EXPECT_EQ(morvane.cells[31], " ");
  EXPECT_EQ(morvane.cells[32], "A");
  EXPECT_EQ(morvane.residents[254], (ResidentRow{255, "Locatar 255"}));
  // Trace: 999 * 16777 + 1 = 16760224, the full image's last code.
  EXPECT_EQ(morvane.codes[999], 999LL * 16777 + 1);
  // A Kestrin document leaves the cells and the residents as a fresh editor has them.
  const EditorSnapshot kestrin = DocumentOfImage(MODEL_KESTRIN, FullMorvaneImage());
  EXPECT_EQ(kestrin.cells, BlankDocument().cells);
  EXPECT_TRUE(kestrin.residents.empty());
}

// Parameters outside their controls' ranges: lock time 1..20, panel address
// 1..4, the two screen times 1..15.
TEST(EditorDocumentTest, AParameterOutOfRangeIsShownInRangeAndADimmedOneIsSavedAsTheFileHasIt) {
  // Every value is outside its range, on both sides: 30 and 9 above, 0 below, 200 far above.
  const PanelParameters in_file{
      .lock_time = 30, .panel_address = 9, .address_time = 0, .advert_time = 200};
  struct Case {
    const char* name;
    PanelModel model;
    std::optional<PanelParameters> saved_from;  // the opened file's; none for a new database
    std::vector<ParameterChange> notice;
    std::array<int, 4> saved;  // lock time, panel address, address time, advert time
  };
  // Morvane saves all four values as shown; Kestrin brings only the lock time into range and saves
  // the other three as the file had them; a new Kestrin database has no file values, so it saves
  // the shown ones.
  const Case cases[] = {
      {"Morvane file",
       MODEL_MORVANE,
       in_file,
       {{"Temporizare yala (secunde)", 30, 20},
        {"Adresa panoului", 9, 4},
        {"Timp ecran adresa (secunde)", 0, 1},
        {"Timp ecran reclama (secunde)", 200, 15}},
       {20, 4, 1, 15}},
      {"Kestrin file",
       MODEL_KESTRIN,
       in_file,
       {{"Temporizare yala (secunde)", 30, 20}},
       {20, 9, 0, 200}},
      {"Kestrin, new", MODEL_KESTRIN, std::nullopt, {}, {20, 4, 1, 15}},
  };
  PanelImage image;
  WriteParameters(image, in_file);
  for (const Case& c : cases) {
    const EditorSnapshot document = DocumentOfImage(c.model, image);
    // Whatever the model, the document shows each value in range, for example advert time 200
    // shown as 15.
    EXPECT_EQ(document.parameters, (std::array<int, 4>{20, 4, 1, 15})) << c.name;
    if (c.saved_from) {
      EXPECT_EQ(ParameterChanges(c.model, *c.saved_from), c.notice) << c.name;
    }
    const PanelParameters saved = ReadParameters(ImageOfDocument(c.model, document, c.saved_from));
    EXPECT_EQ((std::array<int, 4>{saved.lock_time, saved.panel_address, saved.address_time,
                                  saved.advert_time}),
              c.saved)
        << c.name;
  }
  // The Kestrin notice has one change, so the text holds just that one.
  EXPECT_EQ(RangeNoticeText(cases[1].notice),
            "Valori aduse in domeniul permis: Temporizare yala (secunde) 30 -> 20");
  EXPECT_EQ(RangeNoticeText({}), "");
}

TEST(EditorDocumentTest, NamesShowWithoutTheirPaddingAndAreSavedPaddedAgain) {
  struct Case {
    std::string stored;  // as the file holds it, before the padding to 16
    std::string shown;
  };
  // Only the trailing padding is dropped: spaces in front and inside are kept, a name of exactly
  // 16 characters loses nothing, and diacritics pass through the panel's character set.
  const Case cases[] = {
      {"Pop", "Pop"},
      {"  Ana  Maria", "  Ana  Maria"},  // spaces inside and in front are the name's own
      {"Ionescu Gheorghe", "Ionescu Gheorghe"},
      {"\u015Eerban \u0162\u00EEru", "\u015Eerban \u0162\u00EEru"},
      {"", ""},
  };
  std::vector<Resident> residents;
  for (std::size_t i = 0; i < std::size(cases); ++i)
    residents.push_back(Stored(static_cast<std::uint16_t>(i + 1), cases[i].stored));
  PanelImage image;
  WriteResidents(image, residents);
  const EditorSnapshot document = DocumentOfImage(MODEL_MORVANE, image);
  ASSERT_EQ(document.residents.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(document.residents[i].name, cases[i].shown) << i;
  // Saving pads the shown names again, so the bytes match what was stored, padding included.
  const std::vector<Resident> saved = ReadResidents(ImageOfDocument(MODEL_MORVANE, document, {}));
  ASSERT_EQ(saved.size(), residents.size());
  for (std::size_t i = 0; i < saved.size(); ++i) EXPECT_EQ(saved[i].name, residents[i].name) << i;
  // A character without a byte in the panel's set is left out of the saved name.
  EditorSnapshot typed;
  typed.residents = {{1, "A\u0436B"}};
  EXPECT_EQ(ResidentsOfDocument(typed)[0].name, Stored(1, "AB").name);
}

TEST(EditorDocumentTest, ApartmentsAbove255AreKeptAsStored) {
  PanelImage image;
  // Apartments are 16-bit in the file: 300 and 65535 lie above the 0..255 an import allows, and 0
  // is also kept; the rows keep their order.
  WriteResidents(image, std::vector<Resident>{Stored(300, "Mare"), Stored(65535, "Maxim"),
                                              Stored(255, "Ultim"), Stored(0, "Zero")});
  const EditorSnapshot document = DocumentOfImage(MODEL_MORVANE, image);
  std::vector<long long> shown;
  for (const ResidentRow& r : document.residents) shown.push_back(r.apartment);
  EXPECT_EQ(shown, (std::vector<long long>{300, 65535, 255, 0}));
  std::vector<long long> saved;
  for (const Resident& r : ReadResidents(RoundTrip(MODEL_MORVANE, image)))
    saved.push_back(r.apartment);
  EXPECT_EQ(saved, shown);
}

TEST(EditorDocumentTest, OneOrTwoResidentRowsAreFilledUpToThree) {
  for (std::size_t rows : {0u, 1u, 2u, 3u, 255u}) {
    EditorSnapshot document;
    for (std::size_t i = 0; i < rows; ++i)
      document.residents.push_back({static_cast<long long>(i + 1), "N"});
    const EditorSnapshot filled = WithResidentRowsFilled(document);
    // Only one or two rows are filled up to three; zero rows and three or more stay as they are.
    const std::size_t want = rows == 1 || rows == 2 ? 3 : rows;
    ASSERT_EQ(filled.residents.size(), want) << rows;
    for (std::size_t i = rows; i < want; ++i)
      EXPECT_EQ(filled.residents[i], (ResidentRow{0, ""})) << rows;
    // The image is written from the filled rows whether or not they were filled first.
    EXPECT_EQ(ReadResidents(ImageOfDocument(MODEL_MORVANE, document, {})).size(), want) << rows;
  }
}

TEST(EditorDocumentTest, AnEmptyCellIsSavedAsASpace) {
  EditorSnapshot document = BlankDocument();
  // A blank document starts at lock time 5, panel address 1 and both screen times 5.
  EXPECT_EQ(document.parameters, (std::array<int, 4>{5, 1, 5, 5}));
  document.cells[0] = "";
  document.cells[1] = "x";
  // Cell 40 is advert position 8 (40 - 32), and the diacritic has a byte in the panel's set, so it
  // converts back to itself.
  document.cells[40] = "\u0163";
  const PanelImage image = ImageOfDocument(MODEL_MORVANE, document, {});
  const AddressText address = ReadAddressText(image);
  const AdvertText advert = ReadAdvertText(image);
  EXPECT_EQ(address[0], ' ');
  EXPECT_EQ(address[1], 'x');
  EXPECT_EQ(CellTextOfByte(advert[8]), "\u0163");
  // An untouched blank cell also saves as a space.
  EXPECT_EQ(advert[9], ' ');
}

}  // namespace
