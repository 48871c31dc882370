#pragma once
// The editor's document and a PanelImage, both ways, by the image's field
// rules; plain functions of values, without the window.
//
//   BlankDocument      what a fresh editor shows: the parameters' initial values, empty
//                      cells, no rows
//   DocumentOfImage    an image's document for a model: parameters (brought into their
//                      ranges) and codes for both models, texts and residents for Morvane
//   ParameterChanges   the file's parameters that the document shows otherwise, leaving out
//                      those that the model dims
//   RangeNoticeText    the notice of those changes at open ("" when none)
//   ImageOfDocument    the image of a document; a dimmed parameter is written as the opened
//                      file held it; one or two resident rows are filled up to three
//   WithResidentRowsFilled  the document with the rows that a save adds to one or two
//   ResidentsOfDocument / CodesOfDocument  its lists as the image stores them
//   NameBytesOfText    a name cell's text as the bytes of the character set; characters
//                      that have no byte are left out
//   NameCellText       a stored name as its cell shows it: without the spaces that pad it

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/panel_image.h"
#include "editor/editor_snapshot.h"
#include "protocol/messages.h"

// A parameter of the file that its control showed otherwise: the control's
// label, the value in the file and the value shown.
struct ParameterChange {
  std::string label;
  int in_file, shown;
  bool operator==(const ParameterChange&) const = default;
};
inline constexpr char kRangeNoticeTitle[] = "Atentie";
std::string RangeNoticeText(std::span<const ParameterChange> changes);

EditorSnapshot BlankDocument();
EditorSnapshot DocumentOfImage(PanelModel model, const PanelImage& image);
std::vector<ParameterChange> ParameterChanges(PanelModel model, const PanelParameters& in_file);
// in_file: the parameters as the opened file holds them; none for a new database.
PanelImage ImageOfDocument(PanelModel model, const EditorSnapshot& document,
                           const std::optional<PanelParameters>& in_file);
EditorSnapshot WithResidentRowsFilled(EditorSnapshot document);
std::vector<Resident> ResidentsOfDocument(const EditorSnapshot& document);
std::vector<std::uint32_t> CodesOfDocument(const EditorSnapshot& document);

std::vector<std::uint8_t> NameBytesOfText(std::string_view utf8);
// The save pads the name again, so a name read and saved keeps its bytes.
std::string NameCellText(std::span<const std::uint8_t> stored);
