/*
 * Builds a Morvane panel image with every part filled, for tests: fixed parameters, the address
 * and advert texts, 255 residents and 1000 access codes, each written through the image's own
 * Write functions in turn. TextOfAscii turns a plain string into a fixed text array, padding the
 * rest with spaces and cutting what does not fit.
 */
#pragma once
// A full Morvane database, built with the image's own field rules: both texts,
// 255 residents and 1000 access codes, every parameter inside its control's range.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "db/panel_image.h"

template <class Text>
Text TextOfAscii(std::string_view ascii) {
  Text text;
  text.fill(' ');
  std::copy_n(ascii.begin(), std::min(ascii.size(), text.size()), text.begin());
  return text;
}

inline PanelImage FullMorvaneImage() {
  PanelImage image;
  WriteParameters(image,
                  {.lock_time = 7, .panel_address = 2, .address_time = 9, .advert_time = 12});
  WriteAddressText(image, TextOfAscii<AddressText>("Strada Lalelelor 12, Bloc A3"));
  WriteAdvertText(image, TextOfAscii<AdvertText>(
                             "Administratia asociatiei: luni-vineri 8-16, tel. 0721 000 111"));
  std::vector<Resident> residents;
  for (int i = 1; i <= 255; ++i) {
    const std::string name = "Locatar " + std::to_string(i);
    const NameBytes stored = FormatName(std::vector<std::uint8_t>(name.begin(), name.end()));
    residents.push_back({static_cast<std::uint16_t>(i), {stored.begin(), stored.end()}});
  }
  WriteResidents(image, residents);
  std::vector<std::uint32_t> codes;
  // The codes run from 1 up to 999 × 16777 + 1 = 16760224 in steps of 16777, so all 1000 differ.
  for (std::uint32_t i = 0; i < 1000; ++i) codes.push_back(i * 16777 + 1);
  WriteAccessCodes(image, codes);
  return image;
}
