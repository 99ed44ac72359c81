// SPDX-License-Identifier: GPL-3.0-or-later
#include "MainForm.h"

#include "Settings.h"

#include <algorithm>
#include <array>

#include "commands/MoveCommand.h"
#include "find/FoundPlaces.h"
#include "platform/DriveMapping.h"
#include "replace/DriveList.h"
#include "replace/Shares.h"
#include "report/RunReport.h"
#include "text/CodePage.h"
#include "text/Failure.h"
#include "text/PathRules.h"
#include "text/PathText.h"
#include "workspace/StatusLine.h"

namespace tamrel::presentation {

namespace {

using M = MessageId;
// An empty optional, used in the table rows that leave out the text in the third or fourth column.
constexpr std::optional<MessageId> kNone;
// Row order matters in two places: action() falls back on the first row, and actionForShortcut()
// returns the first match. The letters are capitals, and `true` beside one means Shift is held, so
// Redo answers to both Y and Shift+Z. refresh() turns the id of each row into a bit of a 32-bit
// mask, so an added id has to stay below 32.
constexpr ActionInfo kActions[] = {
    {ActionId::OpenProject, "CmdOpenProj", kNone, M::TipOpenProject, {{'O'}}, EnableRule::Idle},
    {ActionId::Save, "CmdSave", kNone, M::TipSave, {{'S'}}, EnableRule::Idle},
    {ActionId::SaveAs, "CmdSaveAs", kNone, M::TipSaveAs, {{'S', true}}, EnableRule::Idle},
    {ActionId::ExportShort, "CmdExport_0", kNone, M::TipExportShort, {{'E'}}, EnableRule::Idle},
    {ActionId::ExportFull, "CmdExport_1", kNone, M::TipExportFull, {}, EnableRule::Idle},
    {ActionId::Exit, "CmdExit", kNone, M::TipExit, {}, EnableRule::Always},
    {ActionId::About, "CmdAbout", kNone, kNone, {}, EnableRule::Idle},
    {ActionId::ChangePath, "CmdChangePath", M::ButtonReplace, kNone, {}, EnableRule::Idle},
    {ActionId::ChooseNewPath, "CmdChNewPath", kNone, kNone, {}, EnableRule::Idle},
    {ActionId::FindFiles, "CmdFindFiles", M::ButtonFindFiles, kNone, {}, EnableRule::Idle},
    {ActionId::Report, "CmdReport", M::ButtonReport, M::TipReport, {}, EnableRule::Idle},
    {ActionId::ShowChanges, "CmdShowChanges", M::ButtonChanges, M::TipChanges, {}, EnableRule::Idle},
    {ActionId::LoadSql, "CmdLoadSQL", kNone, M::TipReloadSql, {}, EnableRule::Idle},
    {ActionId::ReplaceSql, "CmdReplaceSQL", M::ButtonReplace, kNone, {}, EnableRule::Idle},
    {ActionId::SortAscending, "CmdSortSQL_0", kNone, M::TipSortAscending, {}, EnableRule::Idle},
    {ActionId::SortDescending, "CmdSortSQL_1", kNone, M::TipSortDescending, {}, EnableRule::Idle},
    {ActionId::Undo, "", kNone, kNone, {{'Z'}}, EnableRule::CanUndo},
    {ActionId::Redo, "", kNone, kNone, {{'Y'}, {'Z', true}}, EnableRule::CanRedo},
};

// The value of a box doubles as its position in m_typed and m_typedSince. The order old path, new
// path, old SQL, new SQL is written out again in pullTexts() and pushTexts(), and the three have
// to agree.
constexpr std::size_t index(Box box) { return static_cast<std::size_t>(box); }


// A box's name in a message: the caption of the label beside it, which for the two path boxes
// changes with the selected node.
MessageId boxLabel(const FormControls& controls, Box box) {
  switch (box) {
    case Box::OldPath: return controls.Label1_0;
    case Box::NewPath: return controls.Label1_1;
    case Box::OldSql: return MessageId::LabelFindSql;
    case Box::NewSql: return MessageId::LabelReplaceSql;
  }
  // Reached only by a value outside the four enumerators.
  return MessageId::LabelNew;
}

// Compares the last four bytes with ASCII letters raised to capitals, so "plan.apr" and "PLAN.Apr"
// both pass, and so does a bare ".apr". Bytes outside a to z are compared as they are, whatever
// the locale.
bool endsWithApr(std::string_view name) {
  if (name.size() < 4) return false;
  std::string tail(name.substr(name.size() - 4));
  for (char& c : tail)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return tail == ".APR";
}

}  // namespace

std::span<const ActionInfo> actions() { return kActions; }

// Flattens the status line into rendered spans, one list per row, with the detail text as the tip.
// A row with the parts A and B becomes the three spans A, separator, B.
StatusText statusText(const History& history, const CommandReport& report, Language language) {
  StatusText status;
  const std::optional<StatusLine> line = statusLineAfter(history, report);
  // No line for this event means an empty status, which is how an earlier message gets cleared.
  if (!line) return status;
  for (const StatusRow& row : line->rows) {
    std::vector<StatusSpan> spans;
    for (const StatusPart& part : row.parts) {
      // The separator is a span of its own with the warning flag off, so the warning mark covers
      // just the part it belongs to. Rows made of sentences are joined by a space, others by a
      // comma.
      if (!spans.empty()) spans.push_back({row.sentences ? " " : ", ", false});
      spans.push_back({part.text.render(language), part.warning});
    }
    status.rows.push_back(std::move(spans));
  }
  if (line->detail) status.tip = line->detail->render(language);
  return status;
}

const ActionInfo& action(ActionId id) {
  for (const ActionInfo& a : kActions)
    if (a.id == id) return a;
  // An id without a row gets the first row rather than a failure, so a new ActionId needs its row
  // in kActions before it is used.
  return kActions[0];
}

// The key has to be the capital letter used in the table. Shift must match exactly: S alone gives
// Save, S with Shift gives SaveAs, and O with Shift gives nothing. The test for zero keeps
// unfilled shortcut slots from matching a key of 0.
std::optional<ActionId> actionForShortcut(char key, bool shift) {
  for (const ActionInfo& a : kActions)
    for (const Shortcut& s : a.shortcuts)
      if (s.key != 0 && s.key == key && s.shift == shift) return a.id;
  return std::nullopt;
}

MainForm::MainForm(Platform platform) : m_ws(platform) {
  // The texts are filled before the first refresh, so that its comparison already sees what the
  // boxes hold.
  pushTexts();
  refresh();
}

// ---------------------------------------------------------------- what the binding hands in

void MainForm::setText(Box box, std::string utf8) {
  // Handing back the text the box already has does not count as typing. Without this, a text set
  // by pushTexts() and echoed here would be encoded again by the next command.
  if (m_typed[index(box)] == utf8) return;
  // The text stays in UTF-8 here; m_controls receives it in the project's code page when
  // pullTexts() runs.
  m_typed[index(box)] = std::move(utf8);
  m_typedSince[index(box)] = true;
}

// Stores the state and nothing more. What a click brings with it, such as the ticks that go with
// CopyFile, is done by clickCheck(), which reads the state stored here.
void MainForm::setChecked(Check check, bool on) {
  switch (check) {
    case Check::AllNames: m_controls.ChkAllNames = on; break;
    case Check::AllProj: m_controls.ChkAllProj = on; break;
    case Check::CopyFile: m_controls.ChkCopyFile = on; break;
    case Check::Overwrite: m_controls.ChkOverwrite = on; break;
  }
}

// ---------------------------------------------------------------- what the binding shows

std::string MainForm::text(Box box) const { return m_typed[index(box)]; }

bool MainForm::checked(Check check) const {
  switch (check) {
    case Check::AllNames: return m_controls.ChkAllNames;
    case Check::AllProj: return m_controls.ChkAllProj;
    case Check::CopyFile: return m_controls.ChkCopyFile;
    case Check::Overwrite: return m_controls.ChkOverwrite;
  }
  return false;
}

// AllNames is the one box that can be greyed out; nodeClick() allows it for file nodes and forbids
// it for directories and the root.
bool MainForm::checkEnabled(Check check) const { return check != Check::AllNames || m_controls.ChkAllNamesEnabled; }

// The project's title is stored in the code page and turned into UTF-8 first. Unsaved changes add
// a star, so a title "plan" is shown as "plan*" until it is saved.
std::string MainForm::title() const {
  const std::string project = codePage().toUtf8(m_ws.project.ProjFileTitle);
  if (project.empty()) return Message(MessageId::WindowTitle).render(m_language);
  return Message(MessageId::WindowTitleOfProject).utf8(project + (m_ws.modified() ? "*" : "")).render(m_language);
}

// While a command runs, each rule except Always gives false, which leaves Exit as the one action
// still offered.
bool MainForm::enabled(ActionId id) const {
  switch (action(id).enabled) {
    case EnableRule::Always: return true;
    case EnableRule::Idle: return !m_busy;
    case EnableRule::ProjectOpen: return !m_busy && !m_ws.project.ProjFileFullName.empty();
    case EnableRule::CanUndo: return !m_busy && m_ws.canUndo();
    case EnableRule::CanRedo: return !m_busy && m_ws.canRedo();
  }
  return false;
}

// Uses the same conversion as pullTexts(), so a text that fails here would make the next command
// refuse its box.
bool MainForm::fitsCodePage(std::string_view utf8) const { return codePage().fromUtf8(utf8).has_value(); }

// ---------------------------------------------------------------- the command protocol

bool MainForm::pullTexts(Outcome& refused) {
  // The targets stand in the order of index(box).
  std::string* const bytes[] = {&m_controls.TxtOldPath, &m_controls.TxtNewPath, &m_controls.TxtOldSQL,
                                &m_controls.TxtNewSQL};
  // Encoded texts wait here until all typed boxes have passed. Writing them straight into
  // m_controls would leave some boxes taken over and others not when a later one is refused.
  std::array<std::optional<std::string>, 4> typed;
  for (const Box box : kBoxes) {
    // A box nobody typed into since the last command holds what the commands left there.
    if (!m_typedSince[index(box)]) continue;
    auto encoded = codePage().fromUtf8(m_typed[index(box)]);
    if (!encoded) {
      // The box is named by the label the user sees beside it at this moment.
      m_ws.platform().prompter.ask(Message(MessageId::FieldNotInCodePage)
                                       .part(Message(boxLabel(m_controls, box)))
                                       .utf8(std::string(codePage().name())),
                                   Buttons::Ok, Icon::Exclamation);
      // The outcome carries the refused box along, so the caller can tell which one it was. The
      // typed marks stay set, and the next command tries the box again.
      refused = {Outcome::Refused, box};
      return false;
    }
    typed[index(box)] = std::move(*encoded);
  }
  for (const Box box : kBoxes)
    if (typed[index(box)]) *bytes[index(box)] = std::move(*typed[index(box)]);
  return true;
}

// Makes the boxes show what m_controls holds and clears the typed marks. Typing that has not gone
// through pullTexts() is overwritten, so a command has to pull before it pushes.
void MainForm::pushTexts() {
  for (bool& since : m_typedSince) since = false;
  m_typed[0] = codePage().toUtf8(m_controls.TxtOldPath);
  m_typed[1] = codePage().toUtf8(m_controls.TxtNewPath);
  m_typed[2] = codePage().toUtf8(m_controls.TxtOldSQL);
  m_typed[3] = codePage().toUtf8(m_controls.TxtNewSQL);
}

// Opens a command: refuses while another runs, takes over the typed texts, then marks the form
// busy. A Busy or Refused outcome leaves m_busy as it was, so endCommand() belongs only after a
// successful begin.
Outcome MainForm::beginCommand() {
  if (m_busy) return {Outcome::Busy};
  Outcome outcome;
  if (!pullTexts(outcome)) return outcome;
  m_busy = true;
  // Refreshing after the flag is set turns the Idle, CanUndo and CanRedo actions off while the
  // command works.
  refresh();
  return outcome;
}

// The order counts. The busy flag falls first so that refresh() finds the actions enabled again;
// nodeClick() writes m_controls before pushTexts() copies it to the boxes; refresh() comes last
// because it compares the finished texts.
void MainForm::endCommand() {
  m_busy = false;
  // A tree built anew has its root selected, with the root's paths in the boxes.
  if (m_ws.tree.builds != m_seenTreeBuilds) {
    m_seenTreeBuilds = m_ws.tree.builds;
    // Node numbers start at 1, so a selection below that means there is no node whose paths could
    // be shown.
    if (m_ws.tree.selected >= 1) nodeClick(m_ws.tree.selected);
  }
  pushTexts();
  refresh();
}

// Compares each part of the form with the copy last seen and raises that part's revision when they
// differ. The copy is updated in the same step, so one change is counted once, however often this
// is called.
void MainForm::refresh() {
  FormRevisions& r = m_revisions;
  // The comma joins both assignments into the one statement the `if` governs; splitting it without
  // braces would raise the revision on each call.
  if (m_ws.tree.revision != m_seenTreeRevision) m_seenTreeRevision = m_ws.tree.revision, ++r.tree;
  if (m_ws.tree.selected != m_seenSelected) m_seenSelected = m_ws.tree.selected, ++r.selection;
  if (m_ws.grid.revision != m_seenGridRevision) m_seenGridRevision = m_ws.grid.revision, ++r.grid;
  if (!std::equal(std::begin(m_typed), std::end(m_typed), std::begin(m_seenTexts))) {
    std::copy(std::begin(m_typed), std::end(m_typed), std::begin(m_seenTexts));
    ++r.texts;
  }
  const FormControls& c = m_controls;
  // Packs five flags and two label ids into one number, so a single comparison covers them.
  // AllNames and Overwrite ticked alone give 1 + 8 = 9 in the low bits. The first label starts at
  // bit 8 and the second at bit 20, which leaves the first 12 bits: ids from 4096 up would run
  // into the second.
  const std::uint32_t checks = (c.ChkAllNames ? 1u : 0u) | (c.ChkAllProj ? 2u : 0u) | (c.ChkCopyFile ? 4u : 0u) |
                               (c.ChkOverwrite ? 8u : 0u) | (c.ChkAllNamesEnabled ? 16u : 0u) |
                               (static_cast<std::uint32_t>(c.Label1_0) << 8) |
                               (static_cast<std::uint32_t>(c.Label1_1) << 20);
  if (checks != m_seenChecks) m_seenChecks = checks, ++r.checks;
  if (std::string t = title(); t != m_seenTitle) m_seenTitle = std::move(t), ++r.title;
  // One bit per action, placed by its enum value. The revision moves only when some action really
  // changes between enabled and disabled.
  std::uint32_t enables = 0;
  for (const ActionInfo& a : kActions)
    if (enabled(a.id)) enables |= 1u << static_cast<unsigned>(a.id);
  if (enables != m_seenEnables) m_seenEnables = enables, ++r.enables;
  // The status line says what the last command, undo or redo did; an opening, a save or an
  // SQL command empties it.
  if (m_ws.history.events() != m_seenHistoryEvents) {
    m_seenHistoryEvents = m_ws.history.events();
    // Hangs on the history count, so the list of recent projects is looked at after an event and
    // not on every refresh.
    rememberProject();
    StatusText status = statusText(m_ws.history, m_ws.lastReport, m_language);
    // The comparison has to come before the move below, and an event that yields the same text
    // leaves the revision alone.
    if (status.rows != m_status.rows || status.tip != m_status.tip) ++r.status;
    m_status = std::move(status);
  }
}

Outcome MainForm::newPathLeft() {
  // The flag falls before the work is run, so the leaving of the box is handled once.
  m_newPathFocused = false;
  return run([this](Workspace&) { newPathLostFocus(); });
}

// Entry point for buttons, menu items and shortcuts. It settles the new path box first, runs the
// action as a command, and afterwards looks at the history to decide what the code page needs.
// Exit passes the busy test, so that a running command does not block closing.
Outcome MainForm::press(ActionId id) {
  if (m_busy && id != ActionId::Exit) return {Outcome::Busy};
  if (m_newPathFocused) {
    // If leaving the box was refused, the action is dropped too, since it would work on a text
    // that was not taken over.
    if (Outcome left = newPathLeft(); !left.ran()) return left;
  }
  switch (id) {
    // Handled outside runAction() because the file dialog comes before the command begins;
    // writeReport() starts its own command for the writing.
    case ActionId::Report: return writeReport();
    case ActionId::Exit:
    case ActionId::FindFiles:
    case ActionId::ShowChanges: return {};  // the binding's own dialogs and closing
    default: break;
  }
  // The event count and the old name are noted before the action. A higher count together with a
  // Reset event tells a real opening from a cancelled dialog, and a changed name tells saving
  // under a new name from saving in place.
  const unsigned long events = m_ws.history.events();
  const std::string before = codePage().toUtf8(m_ws.project.ProjFileFullName);
  const Outcome outcome = run([this, id](Workspace&) { runAction(id); });
  const std::string name = codePage().toUtf8(m_ws.project.ProjFileFullName);
  // A project the open dialog opened is read again in the code page chosen for it.
  if (id == ActionId::OpenProject && m_ws.history.events() != events &&
      m_ws.history.lastEvent() == HistoryEvent::Reset && !name.empty())
    return setCodePage(codePageFor(name)).kind == Outcome::Refused ? Outcome{Outcome::Refused} : outcome;
  // A project saved under a new name keeps the code page it is read in.
  if (id == ActionId::SaveAs && m_settings && !name.empty() && name != before && m_ws.lastSave != SaveOutcome::NotSaved &&
      &codePageFor(name) != &codePage())
    m_settings->rememberProjectCodePage(rememberedName(name), codePage());
  return outcome;
}

// The part of press() that runs inside a command. The four ids at the end do nothing here because
// press() has already returned for them.
void MainForm::runAction(ActionId id) {
  Workspace& ws = m_ws;
  switch (id) {
    case ActionId::OpenProject: ws.openSequence("", false); break;
    case ActionId::Save: ws.save(); break;
    case ActionId::SaveAs: ws.saveAs(); break;
    case ActionId::ExportShort: ws.exportList(0); break;
    case ActionId::ExportFull: ws.exportList(1); break;
    case ActionId::About: ws.ask(Message(MessageId::About, MessageId::TitleAbout), Buttons::Ok, Icon::None); break;
    case ActionId::ChangePath: changePath(); break;
    case ActionId::ChooseNewPath: chooseNewPath(); break;
    case ActionId::LoadSql: ws.FillSQLGrid(); break;
    case ActionId::ReplaceSql: replaceSQL(); break;
    case ActionId::SortAscending: ws.sortSQL(0); break;
    case ActionId::SortDescending: ws.sortSQL(1); break;
    case ActionId::Undo: ws.undo(); break;
    case ActionId::Redo: ws.redo(); break;
    case ActionId::Exit:
    case ActionId::FindFiles:
    case ActionId::Report:
    case ActionId::ShowChanges: break;
  }
}

// Expects setChecked() to have stored the new state, since the handlers read it from m_controls
// and are not given it.
Outcome MainForm::clickCheck(Check check) {
  if (m_busy) return {Outcome::Busy};
  if (m_newPathFocused) {
    if (Outcome left = newPathLeft(); !left.ran()) return left;
  }
  // The other boxes are read by the commands when they run; their click only has to be kept.
  return run([this, check](Workspace&) {
    if (check == Check::CopyFile) clickCopyFile();
    if (check == Check::AllNames) clickAllNames();
  });
}

Outcome MainForm::selectNode(int node) {
  return run([this, node](Workspace&) { nodeClick(node); });
}

void MainForm::nodeCollapsed(int node) {
  Tree& tree = m_ws.tree;
  // Node numbers run from 1 to count(); a collapse reported during a command is ignored.
  if (m_busy || node < 1 || node > tree.count()) return;
  TreeNode& n = tree.node(node);
  // The root stays marked as expanded even when it is collapsed in the view; other nodes are
  // marked collapsed.
  n.expanded = n.key == kRootKey;
  // Only the node's expanded state changed: the view keeps its own, and is told nothing.
  m_seenTreeRevision = tree.revision;
}

void MainForm::nodeExpanded(int node) {
  if (node >= 1 && node <= m_ws.tree.count()) m_ws.tree.node(node).expanded = true;
}

// Encodes the name in the code page in force now, so a caller that wants another one has to switch
// first, as load() does. A name that cannot be spelled is refused with a message before a command
// begins.
Outcome MainForm::open(std::string_view commandLineUtf8) {
  const auto text = codePage().fromUtf8(commandLineUtf8);
  if (!text) {
    m_ws.ask(Message(MessageId::CommandLineNameNotInCodePage), Buttons::Ok, Icon::Exclamation);
    return {Outcome::Refused};
  }
  return run([&](Workspace& ws) { ws.openSequence(*text, true); });
}

// Switches to the code page meant for the project, opens it, and switches back if no opening took
// place.
Outcome MainForm::load(std::string_view commandLineUtf8) {
  const CodePage& before = codePage();
  const unsigned long events = m_ws.history.events();
  if (!commandLineUtf8.empty()) switchCodePage(codePageFor(commandLineUtf8));
  const Outcome outcome = open(commandLineUtf8);
  // An opening that failed leaves the project before it open: it stays in its own code page.
  const bool opened = m_ws.history.events() != events && m_ws.history.lastEvent() == HistoryEvent::Reset;
  if (!opened) switchCodePage(before);
  return outcome;
}

// Without settings, the code page given for the run decides, and Windows-1251 stands in when there
// is none. With settings, the remembered choices are looked up by the absolute, cleaned name, and
// the run's code page is passed along.
const CodePage& MainForm::codePageFor(std::string_view projectUtf8) const {
  if (!m_settings) return m_runCodePage ? *m_runCodePage : kWindows1251;
  return m_settings->projectCodePages().forOpening(rememberedName(projectUtf8), m_runCodePage);
}

// Gives a project one spelling to be remembered by, so that different ways of writing its path
// meet in one entry. With the current directory "/home/u", the name "a/../p.apr" becomes
// "/home/u/a/../p.apr" and then "/home/u/p.apr". An empty name gives ".".
std::string MainForm::rememberedName(std::string_view projectUtf8) const {
  std::string name(projectUtf8);
  if (!name.empty() && !isAbsolutePath(name)) {
    auto& fs = const_cast<Workspace&>(m_ws).platform().fileSystem;
    name = codePage().toUtf8(fs.currentDir()) + "/" + name;
  }
  // Clean: no "." and ".." parts, no doubled or closing separators.
  const bool rooted = !name.empty() && name.front() == '/';
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The bound includes the end of the string so that the last part is taken as well. For "a/b" the
  // parts start at 0 and 2, and the next start, 4, lies past the length of 3 and ends the loop.
  while (at <= name.size()) {
    const std::size_t end = std::min(name.find('/', at), name.size());
    const std::string part = name.substr(at, end - at);
    if (part == "..") {
      // A ".." removes the part before it. At the top of a rooted name there is nothing to remove
      // and it is dropped, so "/../x" gives "/x"; in a relative name it has to stay, so "../x" is
      // unchanged.
      if (!parts.empty() && parts.back() != "..")
        parts.pop_back();
      else if (!rooted)
        parts.push_back(part);
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string clean = rooted ? "/" : "";
  for (std::size_t i = 0; i < parts.size(); ++i) clean += (i ? "/" : "") + parts[i];
  return clean.empty() ? "." : clean;
}

Outcome MainForm::chooseCodePage(const CodePage& codePage) {
  if (m_busy) return {Outcome::Busy};
  // The name is read while the old code page is still in force, because its bytes are spelled in
  // that one. `this->` is needed as the parameter hides the method of the same name.
  const std::string project = this->codePage().toUtf8(m_ws.project.ProjFileFullName);
  if (m_settings && !project.empty()) m_settings->rememberProjectCodePage(rememberedName(project), codePage);
  return setCodePage(codePage);
}

Outcome MainForm::setRunCodePage(const CodePage& codePage) {
  // Only the address is kept, so the code page object has to outlive the form. codePageFor() uses
  // it for later openings.
  m_runCodePage = &codePage;
  return setCodePage(codePage);
}

void MainForm::rememberProject() {
  const HistoryEvent event = m_ws.history.lastEvent();
  // Openings and saves are the events that put a project on the recent list; edits, undo and redo
  // are passed over.
  if (!m_settings || (event != HistoryEvent::Reset && event != HistoryEvent::Saved)) return;
  const std::string name = codePage().toUtf8(m_ws.project.ProjFileFullName);
  // Saving the same project again does not write the settings a second time.
  if (name.empty() || name == m_rememberedProject) return;
  m_rememberedProject = name;
  m_settings->rememberRecentProject(rememberedName(name));
}

Outcome MainForm::openNamed(std::string_view fileUtf8) {
  if (m_busy) return {Outcome::Busy};
  if (m_newPathFocused) newPathLeft();
  return load(fileUtf8);
}

// True means the window may close now. During a command the answer is false: the work is asked to
// stop, and m_closeWhenDone keeps the wish until the command has ended.
bool MainForm::requestClose() {
  if (!m_busy) return true;
  // A copy stops before its next file; the window closes when the command has ended.
  m_ws.platform().progress.cancel();
  m_closeWhenDone = true;
  return false;
}

// Accepts a drop of exactly one file with the project extension. Two projects dropped together, or
// a single "notes.txt", give nothing.
std::optional<std::string> MainForm::droppedProject(const std::vector<std::string>& localFilesUtf8) {
  if (localFilesUtf8.size() != 1 || !endsWithApr(localFilesUtf8.front())) return std::nullopt;
  return localFilesUtf8.front();
}

// ---------------------------------------------------------------- the binding's dialogs

FindFilesStart MainForm::findFilesStart() {
  FindFilesStart start;
  // The project's directory as an absolute name: the found folders are absolute.
  std::string home = m_ws.project.ProjHomeDir;
  Workspace& ws = m_ws;
  if (!home.empty() && !isAbsolutePath(home)) home = ws.platform().fileSystem.currentDir() + "/" + home;
  toSlashes(home);
  start.missing = missingDirectories(ws);
  start.projectHome = std::move(home);
  start.codePage = &codePage();
  // The drives go along as mountDrives() last mounted them, with directories already in the
  // project's code page.
  start.drives = m_mounted;
  return start;
}

Outcome MainForm::applyMoves(const std::vector<DirectoryMove>& moves, const std::string& projectHome) {
  if (m_busy) return {Outcome::Busy};
  if (m_newPathFocused) {
    if (Outcome left = newPathLeft(); !left.ran()) return left;
  }
  // A relative project keeps relative paths where the files were found inside its directory.
  const std::vector<DirectoryMove> portable = portableMoves(moves, projectHome);
  // The qualifier is needed: inside the class the plain name would find this method instead of the
  // free function.
  return run([&portable](Workspace& ws) { tamrel::applyMoves(ws, portable); });
}

// Asks for the target first and begins the command only for building and writing the report, so
// cancelling the dialog starts no command. With no project open it does nothing.
Outcome MainForm::writeReport() {
  if (m_busy) return {Outcome::Busy};
  Workspace& ws = m_ws;
  if (ws.project.ProjFileFullName.empty()) return {};
  // The shared dialog asks for the report's file and keeps its settings for the project's dialogs.
  FileDialog& dialog = ws.platform().fileDialog;
  // The dialog object is shared, so its settings are copied here and put back right after it
  // closes, before the test for a cancelled choice.
  const FileDialogSettings kept = dialog.settings;
  dialog.settings.setTitle(Message(MessageId::DialogReportTitle));
  dialog.settings.setFilter(Message(MessageId::DialogReportFilter));
  const std::string& project = ws.project.ProjFileFullName;
  // A dot counts as the start of the extension only when it comes after the last separator.
  // "/a/p.apr" suggests "/a/p.html", while "/a.b/plan" has its dot in the directory and suggests
  // "/a.b/plan.html".
  const std::size_t dot = project.find_last_of('.');
  const std::size_t slash = project.find_last_of("\\/");
  dialog.settings.fileName =
      (dot != std::string::npos && (slash == std::string::npos || dot > slash) ? project.substr(0, dot) : project) + ".html";
  const auto chosen = dialog.showSave();
  dialog.settings = kept;
  if (!chosen) return {};
  // The report never replaces a project: a name chosen as one gets its own extension.
  std::string target = chosen->fileName;
  // A choice of "x.apr" is written as "x.apr.html".
  if (endsWithApr(target)) target += ".html";
  return run([&](Workspace& w) {
    FileSystem& fs = w.platform().fileSystem;
    const ProjectChanges changes = w.pendingChanges();
    RunReport report;
    report.command = w.codePage().toUtf8(w.project.ProjFileFullName);
    ReportProject p;
    p.name = report.command;
    p.state = Message(changes.empty() ? MessageId::ReportStateSaved : MessageId::ReportStateUnsaved).render(m_language);
    p.entries = changedEntries(w, changes, fs);
    p.sql = changedSql(w, changes);
    report.projects.push_back(std::move(p));
    report.window = true;
    // A failed write is told to the user in a message box and goes no further.
    try {
      fs.writeFileAtomic(target, renderHtml(report));
    } catch (const Failure& f) {
      w.ask(Message(MessageId::SaveFailed, MessageId::TitleApp).failure(f).number(f.number).text(f.source), Buttons::Ok,
            Icon::Exclamation);
    }
  });
}

// ---------------------------------------------------------------- code page, drives, variables

void MainForm::switchCodePage(const CodePage& codePage) {
  // Re-spells the form's texts, drives and variables for another code page without reading the
  // project again; setCodePage() and load() do the opening afterwards. It does nothing while a
  // command runs or when the page is already in force. Code pages are compared by address, so each
  // has to exist as one shared object.
  const CodePage& old = m_ws.codePage();
  if (&codePage == &old || m_busy) return;
  // The typed texts keep their characters where the new code page has them.
  for (std::string* text : {&m_controls.TxtOldPath, &m_controls.TxtNewPath, &m_controls.TxtOldSQL, &m_controls.TxtNewSQL})
    *text = codePage.fromUtf8(old.toUtf8(*text)).value_or(std::string());
  // Has to follow the conversion above and precede the three calls below, since those read
  // codePage(). A text the new page cannot spell has become empty by now.
  m_ws.setCodePage(codePage);
  pushTexts();
  mountDrives();
  applyVariables();
  // The tree's and the grid's texts read differently now.
  ++m_revisions.tree;
  ++m_revisions.grid;
  refresh();
}

// Switches and then opens the current project again, so that its bytes are read in the new code
// page. With no project open, switching is all there is to do.
Outcome MainForm::setCodePage(const CodePage& codePage) {
  if (m_busy) return {Outcome::Busy};
  if (&codePage == &m_ws.codePage()) return {};
  // Taken as UTF-8 before the switch; afterwards the same bytes would be read as other characters.
  const std::string project = m_ws.codePage().toUtf8(m_ws.project.ProjFileFullName);
  switchCodePage(codePage);
  if (project.empty()) return {};
  return open(project);
}

void MainForm::setDrives(std::vector<std::string> mappings) {
  // The mappings are kept as given, because switchCodePage() mounts them again with directories
  // spelled in the new page.
  m_drives = std::move(mappings);
  mountDrives();
}

void MainForm::mountDrives() {
  FileSystem& fs = m_ws.platform().fileSystem;
  // Starts from nothing each time, so a mapping dropped from the list loses its drive. Entries
  // that cannot be parsed are skipped.
  fs.clearDrives();
  m_mounted.clear();
  for (const std::string& mapping : m_drives) {
    const std::optional<DriveMapping> drive = parseDriveMapping(mapping);
    if (!drive) continue;
    // A directory the code page cannot spell could name no path of the project either.
    if (const auto bytes = codePage().fromUtf8(drive->directory)) {
      fs.mountDrive(drive->letter, *bytes);
      m_mounted.emplace_back(drive->letter, *bytes);
    }
  }
}

void MainForm::setVariables(std::vector<std::string> mappings) {
  m_variables = std::move(mappings);
  // The new values have to be in the workspace before the tree is filled again.
  applyVariables();
  // The marks of the open project follow the new values at once.
  if (!m_ws.project.ProjFileFullName.empty()) run([](Workspace& ws) { ws.FillTree(); });
}

void MainForm::applyVariables() {
  // A fresh set is built and then replaces the old one, so variables missing from the new list
  // disappear.
  PathVariables variables;
  for (const std::string& mapping : m_variables) {
    const std::optional<VariableMapping> parsed = parseVariableMapping(mapping);
    if (!parsed) continue;
    // A directory the code page cannot spell could hold no file of the project either.
    if (const auto bytes = codePage().fromUtf8(parsed->directory)) variables.set(parsed->name, *bytes);
  }
  m_ws.variables = std::move(variables);
}

void MainForm::setLanguage(Language language) {
  m_language = language;
  // The status line is said again in the new language.
  m_seenHistoryEvents = m_ws.history.events() - 1;
  refresh();
}

// ---------------------------------------------------------------- the form's handlers

void MainForm::nodeClick(int index) {
  // Selects a node and sets the labels and both path boxes to suit its kind. Only m_controls is
  // written; the boxes show it after pushTexts(). A number outside 1 to count() changes nothing.
  Tree& tree = m_ws.tree;
  if (index < 1 || index > tree.count()) return;
  tree.selected = index;
  const TreeNode& node = tree.node(index);
  const NodeKind kind = nodeKindExact(node.key);
  std::string path;
  FormControls& c = m_controls;
  if (kind == NodeKind::File) {
    // A file's path is its parent's text followed directly by its own, so the separator has to be
    // in the parent's text already. A parent of 0 means there is none.
    path = (node.parent ? tree.node(node.parent).text : std::string()) + node.text;
    c.Label1_0 = MessageId::LabelOldFile;
    c.Label1_1 = MessageId::LabelNewFile;
    c.ChkAllNamesEnabled = true;
  } else if (kind == NodeKind::Directory) {
    path = node.text;
    c.Label1_0 = MessageId::LabelOldDirectory;
    c.Label1_1 = MessageId::LabelNewDirectory;
    c.ChkAllNamesEnabled = false;
  } else {
    path = m_ws.project.ProjHomeDir;
    c.Label1_0 = MessageId::LabelOldRoot;
    c.Label1_1 = MessageId::LabelNewRoot;
    c.ChkAllNamesEnabled = false;
  }
  // Both boxes start with the same path, so the user edits the new one instead of typing it whole.
  c.TxtOldPath = path;
  c.TxtNewPath = path;
}

// Replaces the old path with the new one and, where shares are configured, repeats it for the
// other spelling of the old path. The selected node decides which tick widens the scope: AllNames
// for a file, AllProj for anything else.
void MainForm::changePath() {
  const Tree& tree = m_ws.tree;
  const FormControls c = m_controls;  // what the press replaces, read before it rebuilds the tree
  ReplaceRequest request;
  request.node = tree.selected;
  const bool fileNode = request.node >= 1 && request.node <= tree.count() &&
                        nodeKindOf(tree.node(request.node).key) == NodeKind::File;
  if (fileNode)
    request.scope = c.ChkAllNames ? ReplaceScope::FileWithSameNames : ReplaceScope::File;
  else
    request.scope = c.ChkAllProj ? ReplaceScope::WholeProject : ReplaceScope::Directory;
  request.oldPath = c.TxtOldPath;
  request.newPath = c.TxtNewPath;
  request.copy = {c.ChkCopyFile, c.ChkOverwrite};
  request.extensions = c.ReplaceExtensions;
  m_ws.replace(request);

  // The old path on a drive or share of the shares: its other spelling is replaced as well.
  std::vector<Share> shares;
  for (const std::string& s : m_settings ? m_settings->shares() : m_shares)
    if (const auto bytes = codePage().fromUtf8(s))
      if (auto share = parseShare(*bytes)) shares.push_back(*share);
  // Without shares there is no other spelling to look for, and after a file that could not be
  // copied the second pass is left out.
  if (shares.empty() || m_ws.lastReport.notCopiedFiles > 0) return;
  const auto other = otherSpelling(c.TxtOldPath, shares, codePage());
  if (!other) return;
  // The first pass may have rebuilt the tree, so these requests look for the other spelling by its
  // text and do not reuse the node number selected before.
  std::optional<ReplaceRequest> same =
      fileNode       ? ReplaceRequest::forFileText(m_ws.tree, *other, c.TxtNewPath, codePage())
      : c.ChkAllProj ? ReplaceRequest::forWholeProject(m_ws.tree, *other, c.TxtNewPath)
                     : ReplaceRequest::forDirectoryText(m_ws.tree, *other, c.TxtNewPath, codePage());
  if (!same) return;
  // The request found by text is widened here, so the second pass treats files of the same name as
  // the first did.
  if (fileNode && c.ChkAllNames) same->scope = ReplaceScope::FileWithSameNames;
  same->setCopy({c.ChkCopyFile, c.ChkOverwrite});
  // A copy is needed because the second replacement leaves its own report in lastReport. The
  // counts are then added, so 3 entries changed first and 2 afterwards are reported as 5.
  const CommandReport first = m_ws.lastReport;
  m_ws.replace(*same);
  m_ws.lastReport.changedEntries += first.changedEntries;
  m_ws.lastReport.copiedFiles += first.copiedFiles;
  m_ws.lastReport.missingAtNewPlace += first.missingAtNewPlace;
}

void MainForm::chooseNewPath() {
  const Tree& tree = m_ws.tree;
  const int sel = tree.selected;
  const TreeNode* node = sel >= 1 && sel <= tree.count() ? &tree.node(sel) : nullptr;
  Platform& platform = m_ws.platform();
  FileSystem& fs = platform.fileSystem;
  const ProjectState& project = m_ws.project;
  // With nothing selected the file dialog is used as well, just without a suggested name or
  // directory.
  const bool fileNode = !node || nodeKindExact(node->key) == NodeKind::File;

  if (fileNode) {
    FileDialog& dialog = platform.fileDialog;
    const std::string x(node ? afterFirstDot(node->text) : std::string_view());
    dialog.settings.setTitle(Message(MessageId::DialogFindFileTitle));
    dialog.settings.setFilter(Message(MessageId::DialogFindFileFilter).in(codePage()).text(x));
    if (node) {
      dialog.settings.fileName = node->text;
      // The project's directory is the starting point and stays in use unless one of the branches
      // below finds a better one.
      std::string dir = project.ProjHomeDir;
      if (node->parent) {
        const std::string& parentText = tree.node(node->parent).text;
        // A directory with a drive, and any other absolute one ("/" or a network path),
        // is the place itself; only a relative one is looked for under the project.
        if (const LookedUpPath at = m_ws.lookupPath(parentText); !leadingVariable(parentText).empty() && !at.variableUnset()) {
          dir = at.path;  // the directory the variable holds
        } else if (parentText.find(':') != std::string::npos || isAbsolutePath(parentText)) {
          // A colon marks a path with a drive letter, which isAbsolutePath() is not relied on to
          // recognise.
          dir = parentText;
        } else {
          try {
            if (fs.directoryExists(project.ProjHomeDir + parentText)) dir = project.ProjHomeDir + parentText;
          } catch (const Failure&) {
            // An unreadable directory is no place to start: the project's own serves.
          }
        }
      }
      // The system's separator here is "/", which the paths already use.
      dialog.settings.initDir = dir;
    }
    // Cancelling the dialog leaves the new path as it was.
    if (auto chosen = dialog.showOpen()) m_controls.TxtNewPath = chosen->fileName;
    return;
  }

  ChooserPreset preset;
  const std::string& text = m_controls.TxtNewPath;
  if (!text.empty()) {
    // Drive and directory are looked up in separate try blocks, so a failure with the drive does
    // not cost the directory preset.
    try {
      if (!fs.volumeLabel(text).empty()) {
        const std::string full = isAbsolutePath(text) ? text : fs.currentDir() + "/" + text;
        const auto volumes = fs.volumes();
        const int v = volumeIndexOf(volumes, full);
        // A negative index means that no listed volume holds the path.
        if (v >= 0) preset.drive = volumes[static_cast<std::size_t>(v)].root;
      }
    } catch (const Failure&) {
      // No drive preset: the chooser starts on its own drive.
    }
    try {
      if (fs.directoryExists(text)) preset.directory = text;
    } catch (const Failure&) {
    }
  }
  std::string returnPath = platform.directoryChooser.choose(preset);
  // An empty answer means that nothing was chosen, and the box keeps its text.
  if (returnPath.empty()) return;
  addClosingSlash(returnPath);
  m_controls.TxtNewPath = returnPath;
}

// For a directory or the root, the new path gets its closing separator, because file names are
// appended to directory texts without one. File nodes are left alone.
void MainForm::newPathLostFocus() {
  const Tree& tree = m_ws.tree;
  const int sel = tree.selected;
  if (sel < 1 || sel > tree.count()) return;
  if (nodeKindOf(tree.node(sel).key) == NodeKind::File) return;
  addClosingSlash(m_controls.TxtNewPath);
}

// Ticking CopyFile also ticks Overwrite and AllNames. Unticking it returns at once and leaves
// those two as they are.
void MainForm::clickCopyFile() {
  if (!m_controls.ChkCopyFile) return;
  m_controls.ChkOverwrite = true;
  m_controls.ChkAllNames = true;
  clickAllNames();
}

void MainForm::clickAllNames() {
  // While CopyFile is ticked, a click that cleared AllNames is undone here, so the two stay on
  // together.
  if (m_controls.ChkCopyFile) m_controls.ChkAllNames = true;
}

void MainForm::replaceSQL() {
  // The block selected in the grid is read at the moment of the press and limits the replacement.
  m_ws.replaceSql({m_controls.TxtOldSQL, m_controls.TxtNewSQL, SqlReplaceRequest::selectedBlock(m_ws.grid)});
}

// Copies the grid's current text into one of the SQL fields of m_controls, already in the
// project's code page. The box itself shows it after the next pushTexts().
void MainForm::takeCellText(bool intoReplace) {
  (intoReplace ? m_controls.TxtNewSQL : m_controls.TxtOldSQL) = m_ws.grid.text();
}

}  // namespace tamrel::presentation
