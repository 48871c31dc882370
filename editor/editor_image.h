#pragma once
// The editor window's controls and a PanelImage, both ways, by the image's
// field rules.
//
//   ShowDatabase       fills a fresh editor from an image: parameters and codes for both
//                      models, texts and residents for Morvane only; keeps the file's
//                      parameters in g_editor and gives the notice of those that their
//                      controls brought into range
//   RangeNoticeText    that notice ("" when no value changed)
//   DatabaseOfEditor   builds the image from the controls; a resident table of one or two
//                      rows is first filled up to three in the table itself; a dimmed
//                      parameter is written as the opened file held it
//   NameBytesOfText    a name cell's text as the bytes of the character set; characters
//                      that have no byte are left out
//   NameCellText       a stored name as its cell shows it: without the spaces that pad it

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "db/panel_image.h"
#include "protocol/messages.h"

// A parameter of the file that its control showed otherwise: the control's
// label, the value in the file and the value shown.
struct ParameterChange {
  std::string label;
  int in_file, shown;
};
inline constexpr char kRangeNoticeTitle[] = "Atentie";
std::string RangeNoticeText(std::span<const ParameterChange> changes);

std::string ShowDatabase(int panel, PanelModel model, const PanelImage& image);
PanelImage DatabaseOfEditor(int panel);
std::vector<std::uint8_t> NameBytesOfText(std::string_view utf8);
// The save pads the name again, so a name read and saved keeps its bytes.
std::string NameCellText(std::span<const std::uint8_t> stored);
