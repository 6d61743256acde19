/*
 * Builds the Music panel inside a framed container on the client. It holds a caption, the note
 * buttons in a grid and Build Chord, with every click wired through the PanelContext to a
 * workbench action. It also registers with the faces how PanelState's notesOn and buildChordOn are
 * drawn: each button's toggle state is set from the Workbench passed in.
 */
#include "app/music_panel.h"

#include "app/window_controls.h"
#include "workbench/user_actions.h"

namespace wobble {

MusicPanel::MusicPanel(QWidget* client, const PanelContext& context) {
  QFrame* musicPanel = nullptr;
  QWidget* m = makeContainer(client, 338, 265, 115, 210, musicPanel);
  named(musicPanel, "musicPanel");
  named(makeCaption(m, 5, 2, 50, 22, QStringLiteral("Music")), "musicCaption");
  // Three columns of four, filled column by column.
  for (int i = 0; i < kNoteCount; ++i) {
    const std::string caption(kNoteCaptions[static_cast<std::size_t>(i)]);
    // Column is i / 4 and row is i % 4, with cells 35 px apart for 30x25 buttons. For example, i =
    // 5 gives column 1 and row 1, so the button sits at x = 5 + 35 = 40, y = 25 + 35 = 60.
    ImageButton* note = context.button(m, 5 + 35 * (i / 4), 25 + 35 * (i % 4), 30, 25, caption.c_str());
    note->setObjectName(QStringLiteral("noteButton%1").arg(i));
    noteButtons[static_cast<std::size_t>(i)] = note;
  }
  buildChordButton = named(context.button(m, 5, 170, 100, 25, "Build Chord"), "buildChordButton");
  setGeneratorColours(buildChordButton);

  Workbench& wb = context.wb;
  // `wb` is captured by reference, so the context's Workbench must outlive these buttons. Build
  // Chord passes its caption as the name, while the note clicks pass none.
  context.onClick(buildChordButton, [&wb] { clickBuildChord(wb); }, "Build Chord");
  for (int i = 0; i < kNoteCount; ++i) {
    context.onClick(noteButtons[static_cast<std::size_t>(i)], [&wb, i] { clickNote(wb, i); });
  }
  // The toggle states come from the Workbench handed to the lambda, not from `wb` above, and reach
  // the buttons through `this`.
  context.faces.show(&PanelState::notesOn, [this](const Workbench& wb) {
    for (std::size_t i = 0; i < noteButtons.size(); ++i) noteButtons[i]->setToggleState(wb.panel.notesOn[i]);
  });
  context.faces.show(&PanelState::buildChordOn,
                     [this](const Workbench& wb) { buildChordButton->setToggleState(wb.panel.buildChordOn); });
}

}  // namespace wobble
