#pragma once
// The editor window's controls and a PanelImage, both ways, by the image's
// field rules.
//
//   ShowDatabase       fills a fresh editor from an image: parameters and codes for both
//                      models, texts and residents for Morvane only
//   DatabaseOfEditor   builds the image from the controls; a resident table of one or two
//                      rows is first filled up to three in the table itself
//   NameBytesOfText    a name cell's text as the bytes of the character set; characters
//                      that have no byte are left out

#include <cstdint>
#include <string_view>
#include <vector>

#include "db/panel_image.h"
#include "protocol/messages.h"

void ShowDatabase(int panel, PanelModel model, const PanelImage& image);
PanelImage DatabaseOfEditor(int panel);
std::vector<std::uint8_t> NameBytesOfText(std::string_view utf8);
