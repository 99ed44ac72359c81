// SPDX-License-Identifier: GPL-3.0-or-later
// The program's messages and questions by name: every box the core and the front ends show
// has a MessageId, its Russian and English texts live in one catalog (MessageCatalog.cpp) as
// whole sentences with numbered places {1}, {2}..., and a Message carries the name, what
// goes into the places and the code page of the project texts among them. Front ends decide
// by the name and show the text rendered in their language; nobody compares texts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tamrel {

class CodePage;
struct Failure;

enum class Language { Russian, English };

// Box texts and box titles. The Russian texts are the program's own, character for
// character; their LF CR (and CR LF) line breaks are the boxes' format, which the front ends
// turn into their own line breaks.
enum class MessageId {
  // ---- Titles ----
  TitleApp,         // the empty title: the box shows the application's title
  TitleSaveAs,
  TitleCopyFiles,
  TitleError,
  TitleCopyError,
  TitleArrayToFile,
  TitleSort,
  TitleAbout,
  // ---- Opening and reading ----
  OpenIsDirectory,
  OpenFileNotFound,
  OpenNotOrdinary,
  OpenCannotOpen,
  OpenCannotRead,
  RefusalNulBytes,
  RefusalTooManyPathLines,
  RefusalTooManyToWrite,
  // ---- Tree and table ----
  TreeAddFailed,
  PathTooLongForTree,
  SortColumnOutOfRange,
  // ---- Replacement and copying ----
  BadNode,
  PathHasForbiddenCharacter,
  FieldOldPath,
  FieldNewPath,
  FieldFind,
  FieldReplace,
  FilesNotCopied,
  CopyFailed,
  CreateDirectoryQuestion,
  CopyCancelled,
  CopyTargetExists,
  DriveUnavailable,
  // ---- Conversion of whole projects (tamrel-cli replace --to-var) ----
  ToVarExpected,
  ConversionsExclusive,
  NoPathsUnderDirectory,
  FindOtherSpelling,
  // ---- SQL grid ----
  SqlLoadingFailed,
  CellHasLineBreak,
  ReplacementHasLineBreak,
  CellsNotReplaced,
  // ---- Saving and export ----
  SaveQuestion,
  SaveAsOntoBackup,
  SaveRefused,
  SaveFailed,
  ProjectUnchanged,
  OverwriteQuestion,
  WriterFailed,
  UnwrittenSqlPaths,
  ExportExtensionInDevelopment,
  ExportFailed,
  // ---- The window ----
  CommandLineNameNotInCodePage,
  FieldNotInCodePage,
  CellNotInCodePage,
  ChosenDirectoryNotInCodePage,
  ChosenFileNotInCodePage,
  About,
  // ---- The window's labels, dialogs and menus ----
  LabelOld,
  LabelNew,
  LabelOldFile,
  LabelNewFile,
  LabelOldDirectory,
  LabelNewDirectory,
  LabelOldRoot,
  LabelNewRoot,
  DialogOpenProjectTitle,
  DialogOpenProjectFilter,
  DialogFindFileTitle,
  DialogFindFileFilter,
  DialogReportTitle,
  DialogReportFilter,
  ReportStateSaved,
  ReportStateUnsaved,
  MenuCodePage,
  MenuCodePageLocked,
  MenuCodePageLockedTip,
  FindMissingCounts,
  FindFoundOf,
  // ---- The window's captions, tooltips, dialogs and menus ----
  WindowTitle,
  WindowTitleOfProject,
  TabMain,
  TabSql,
  FramePath,
  CheckAllNames,
  CheckAllProject,
  CheckCopyFiles,
  CheckOverwrite,
  ButtonReplace,
  ButtonFindFiles,
  LabelFindSql,
  LabelReplaceSql,
  TipReloadSql,
  TipSortAscending,
  TipSortDescending,
  TipOpenProject,
  TipSave,
  TipSaveAs,
  TipExportShort,
  TipExportFull,
  TipExit,
  ButtonCancel,
  TipCancelCopy,
  ButtonChanges,
  TipChanges,
  ButtonReport,
  TipReport,
  ButtonOpen,
  ButtonClose,
  ChangesTitle,
  ChangesStop,
  ChangesNone,
  ChangesCounts,
  ChangesColumnLine,
  ChangesColumnWhat,
  ChangesColumnBefore,
  ChangesColumnAfter,
  ChangesKindPath,
  ChangesKindQuery,
  ChangesKindConnect,
  FindTitle,
  FindFolderTitle,
  FindFolders,
  FindAddFolder,
  FindRemoveFolder,
  FindDepth,
  FindSearch,
  FindColumnOld,
  FindColumnNew,
  FindColumnFound,
  FindApply,
  FindNoMissing,
  FindFolderNotInCodePage,
  FindSearching,
  FindScanCounts,
  FindFolderUnread,
  FindStopped,
  FindChooseOne,
  FindChoiceFound,
  FindMorePlaces,
  FindNotFound,
  FindSeveralPlaces,
  VariablesTitle,
  VariablesHelp,
  VariablesBadLine,
  MenuVariables,
  MenuReplaceExtensions,
  // ---- The window's status line ----
  StatusChanged,
  StatusMissing,
  StatusFiles,
  StatusFilesOf,
  StatusInFull,
  StatusReplaceUndone,
  StatusSqlUndone,
  StatusCopiesStay,
  StatusCopiesStayInFull,
  StatusReplaceRedone,
  StatusSqlRedone,
  StatusNotCopiedAgain,
  CopyProgress,
  // ---- Failure descriptions the program makes itself ----
  FailPathNotFound,
  FailPermissionDenied,
  FailFileExists,
  FailDiskFull,
  FailIsDirectory,
  FailIo,
  FailNameTooLong,
  FailLinkLoop,
  FailFileNotFound,
  FailNotOrdinary,
  FailReadOnly,
  FailReadOnlyFileSystem,
  FailHardLinked,
  FailCopyOntoItself,
  FailChangedOnDisk,
  FailExchangeBack,
  SaveWarning,
  WarnDirectoryNotFlushed,
  FailListingIncomplete,
  FailAppendOnly,
  FailLockedByAnother,
  FailOverflow,
  FailDialogCancelled,
  FailDuplicateKey,
  FailElementNotFound,
  FailSubscript,
  FailColumnWidth,
  FailCannotRemoveRow,
  FailInputPastEnd,
  FailReadPastEnd,
  FailSqlObjectCutOff,
  FailInvalidCall,
  FailSqlNoFromAfterSelect,
  FailSqlNoFromBeforeWhere,
  CharQuote,
  CharCarriageReturn,
  CharLineFeed,
  CharTab,
  CharControl,
  // ---- tamrel-cli's lines (the "tamrel-cli COMMAND: " before them is no text) ----
  CliUnknownCommand,
  CliUnknownLanguage,
  CliOutOfMemory,
  CliUnknownOption,
  OptionNoValueAfter,
  CliNoProject,
  CliOneProjectOnly,
  OptionNoCodePageNumber,
  OptionUnknownCodePage,
  CliNoVariableValue,
  CliBadVariable,
  CliUnsetVariable,
  OptionBadDrive,
  CliBadJobs,
  CliNotInCodePage,
  CliForbiddenInPath,
  CliWhatProjectName,
  CliWhatVariableDirectory,
  CliWhatDriveDirectory,
  CliWhatSearchDirectory,
  CliWhatMapFile,
  CliWhatFileName,
  CliWhatFileNameAfterO,
  CliWhatOldPath,
  CliWhatNewPath,
  CliWhatFindText,
  CliWhatReplaceText,
  CliCannotOpenProject,
  CliNotChecked,
  CliNotSearched,
  CliNotListed,
  CliNotWritten,
  CliQueriesNotShown,
  CliStdoutFailed,
  CliStdoutDiskFull,
  CliStdoutClosed,
  CliStdoutPipeClosed,
  CliSummaryFigures,
  CliStateWritten,
  CliStateWouldBeWritten,
  CliStateUnchanged,
  CliStateNotWritten,
  CliStateWouldNotBeWritten,
  CliSummaryProject,
  CliSummaryTotal,
  CliSummaryTotalDry,
  CliProjectLine,
  CliKindExtension,
  CliKindDirectory,
  CliKindData,
  CliEntryFound,
  CliEntryMissing,
  CliNotFindableHere,
  CliCheckCounts,
  CliCheckUnset,
  CliCheckKinds,
  CliCheckTotal,
  CliBadFormat,
  CliNoFormat,
  CliDiffChanged,
  CliDiffRemoved,
  CliDiffAdded,
  CliDryCounts,
  CliDryPresent,
  CliDryCopy,
  CliDryNewDirectory,
  CliDryBackup,
  CliDryWrite,
  CliDryDelete,
  CliFindCounts,
  CliFindFound,
  CliFindFoundApart,
  CliFindProposals,
  CliFindExtensionsLeft,
  CliFindNoneFound,
  CliFindAmbiguous,
  CliFindMorePlaces,
  CliFindReachesToo,
  CliFindOtherPlaceAbove,
  CliFindRuleLeftOut,
  CliFindMorePaths,
  CliFindSameRule,
  CliFindRuleUnwritable,
  CliFindBadDepth,
  CliFindNoSearch,
  CliFindRootUnread,
  CliFindHeader,
  CliFindNothingToReplace,
  CliFindReplaced,
  CliMapUnread,
  CliMapBadLine,
  CliMapEmpty,
  CliMapNoRuleMatched,
  CliMapRule,
  CliMapRuleHits,
  CliMapRuleUnused,
  CliDirectoryUnread,
  CliProjectNameNotInCodePage,
  CliDirectoryNameNotInCodePage,
  CliNoProjectsInDirectory,
  CliNoFileAfterO,
  CliOutputTwice,
  CliOutputOneProjectGiven,
  CliOutputOneProjectFound,
  CliSameProject,
  CliNothingReplacedAnywhere,
  CliNothingReplaced,
  CliNothingReplacedBecause,
  CliOnlyInExtensions,
  CliInOtherDirectories,
  CliFilesNotCopied,
  CliOneScopeOnly,
  CliMapNeedsNoScope,
  CliPrefixNeedsMap,
  CliReplaceArguments,
  CliNoSuchDirectory,
  CliNoSuchFile,
  CliNoDirectories,
  CliSqlReplaceArguments,
  CliWhatShare,
  CliJournalUnavailable,
  CliNotRestored,
  CliCopyLeft,
  CliStateNotRestored,
  CliStateWouldNotBeRestored,
  CliStateRestored,
  CliStateWouldBeRestored,
  CliStateRemoved,
  CliStateWouldBeRemoved,
  CliStateAlreadyBack,
  CliStateChecked,
  CliUndoChangedSince,
  CliUndoNoEarlierBytes,
  CliUndoCopyGone,
  CliUndoCopyChanged,
  CliUndoCopySourceGone,
  CliJournalExtraArgument,
  CliRunInEffect,
  CliRunUndone,
  CliRunUndoes,
  CliRunCounts,
  CliJournalEmpty,
  CliUndoOneRunOnly,
  CliUndoNoSuchRun,
  CliUndoAlreadyUndone,
  CliUndoNothingToUndo,
  CliUndoUnknownCodePage,
  CliUndoNoDirectory,
  CliUndoing,
  CliUndoingDry,
  CliUndoRemovedCopiesStay,
  CliUndoSummaryProject,
  CliUndoCopiesRemoved,
  CliUndoCopiesWouldBeRemoved,
  CliUndoCopiesStay,
  CliUndoSummary,
  CliUndoSummaryDry,
  CliJournalFailed,
  CliJournalBytesNotKept,
  CliJournalNotWritten,
  CliJournalRecorded,
  CliJournalDropped,
  CliJournalMissesProjects,
  CliJournalNotWrittenBecause,
  CliReportNotAReport,
  CliReportWritten,
  CliReportNotWritten,
  CliReportNotIntoProject,
  CliReportFailed,
  CliBadShare,
  CliReportTwice,
  CliShareWholeProject,
  CliShareNeeded,
  CliNoPathsOnShareDrives,
  CliNoPathsOnShares,
  CliFindVariableExtensions,
  CliFindVariableUnset,
  CliWhatToVarValue,
  CliWhatToVarDirectory,
  Count  // not a message: the number of names
};

inline constexpr int kMessageCount = static_cast<int>(MessageId::Count);

// The catalog's entry of a name: its identifier as written above, and its two texts (UTF-8).
struct MessageText {
  MessageId id;
  std::string_view name;
  std::string_view russian;
  std::string_view english;
};
const MessageText& catalogEntry(MessageId id);

class Message {
 public:
  explicit Message(MessageId id, MessageId title = MessageId::TitleApp);

  MessageId id() const { return m_id; }
  MessageId title() const { return m_title; }
  // The code page of the project texts among the arguments (Windows-1251 unless stamped).
  const CodePage& codePage() const { return *m_codePage; }
  Message& in(const CodePage& codePage) {
    m_codePage = &codePage;
    return *this;
  }

  // The arguments, in the order of their places {1}, {2}...
  Message& text(std::string projectText);          // bytes in the message's code page
  Message& utf8(std::string text);                 // a text that is UTF-8 already (a terminal's)
  Message& number(std::int64_t value);             // decimal digits
  Message& part(Message nested);                   // another catalog text, in the same language
  Message& failure(const Failure& f);              // a failure's description
  Message& lines(std::vector<std::string> texts);  // each text on a line of its own

  // The text and the title as UTF-8, in a language.
  std::string render(Language language) const;
  std::string renderTitle(Language language) const;
  // The Russian text in Windows-1251 with the project texts as their own bytes: what a
  // failure's description holds and what the program glued together before it named them.
  std::string bytes() const;

 private:
  struct Arg {
    enum class Kind { Text, Utf8, Number, Part, Lines } kind;
    std::string text;
    std::vector<std::string> lines;
    std::shared_ptr<const Message> part;
  };
  std::string renderIn(Language language, const CodePage& codePage) const;

  MessageId m_id;
  MessageId m_title;
  const CodePage* m_codePage;
  std::vector<Arg> m_args;
};

// The places {1}...{9} a text uses, as a sorted list without repeats.
std::vector<int> placesOf(std::string_view text);

// "ru" and "en" to a language; nothing for anything else.
bool parseLanguage(std::string_view code, Language& language);

}  // namespace tamrel
