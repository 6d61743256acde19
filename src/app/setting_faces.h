#pragma once
// How the window shows the Workbench's settings: each panel registers, for each setting its
// controls show, the function that puts the setting on their faces. The window shows them
// all after every action; a setting that no panel shows is found by settingsWithoutFace.

#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/panel_state.h"
#include "workbench/workbench.h"

namespace wobble {

class SettingFaces {
 public:
  using Face = std::function<void(const Workbench&)>;

  // `face` shows the setting of row `member` (and may read others, as an enabled state does).
  template <class T>
  void show(T PanelState::*member, Face face) {
    int index = 0;
    int found = -1;
    forEachSetting([&](const auto& row) {
      if constexpr (std::is_same_v<decltype(row.member), T PanelState::*>) {
        if (row.member == member) found = index;
      }
      ++index;
    });
    faces_.push_back({found, std::move(face)});
  }
  // A face of a setting outside the panel's rows (Capture).
  void show(Face face) { faces_.push_back({-1, std::move(face)}); }

  void showAll(const Workbench& wb) const {
    for (const Entry& entry : faces_) entry.face(wb);
  }

  // The names of the rows that no face shows; empty when every setting is on screen.
  std::vector<std::string_view> settingsWithoutFace() const {
    std::vector<std::string_view> missing;
    int index = 0;
    forEachSetting([&](const auto& row) {
      bool shown = false;
      for (const Entry& entry : faces_) shown = shown || entry.row == index;
      if (!shown) missing.push_back(row.name);
      ++index;
    });
    return missing;
  }

 private:
  struct Entry {
    int row;
    Face face;
  };
  std::vector<Entry> faces_;
};

}  // namespace wobble
