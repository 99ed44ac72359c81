// The catalog of the program's messages: for each name its Russian text, exactly as the
// program has always shown it, and its English text, with the same places.
#include "text/Messages.h"

#include <array>

namespace tamrel {

namespace {

using M = MessageId;

// In the order of MessageId; catalogEntry checks that each entry stands at its name's place.
constexpr std::array<MessageText, kMessageCount> kCatalog{{
    {M::TitleApp, "TitleApp", "Tamrel", "Tamrel"},
    {M::TitleSaveAs, "TitleSaveAs", "SaveAs", "Save As"},
    {M::TitleCopyFiles, "TitleCopyFiles", "копирование файлов", "Copying files"},
    {M::TitleError, "TitleError", "Ошибка", "Error"},
    {M::TitleCopyError, "TitleCopyError", "Ошибка копирования", "Copy error"},
    {M::TitleArrayToFile, "TitleArrayToFile", "ArrayToFile", "Writing the project"},
    {M::TitleSort, "TitleSort", "aSort", "Sorting"},
    {M::TitleAbout, "TitleAbout", "About Tamrel", "About Tamrel"},

    {M::OpenIsDirectory, "OpenIsDirectory", "{1}\n\rэто каталог, а не проект",
     "{1}\n\ris a directory, not a project"},
    {M::OpenFileNotFound, "OpenFileNotFound", "Файл\n\r{1}\n\rне найден", "File\n\r{1}\n\rnot found"},
    {M::OpenNotOrdinary, "OpenNotOrdinary", "{1}\n\rне файл, а канал, сокет или устройство: это не проект",
     "{1}\n\ris no file but a pipe, socket or device: not a project"},
    {M::OpenCannotOpen, "OpenCannotOpen", "Не удается открыть проект\n\r{1}\n\r{2}",
     "Cannot open the project\n\r{1}\n\r{2}"},
    {M::OpenCannotRead, "OpenCannotRead", "Не удается прочитать проект\n\r{1}\n\r{2}",
     "Cannot read the project\n\r{1}\n\r{2}"},
    {M::RefusalNulBytes, "RefusalNulBytes",
     "Файл\n\r{1}\n\rне похож на проект ArcView: в нём есть нулевые байты. Сохранять его нельзя.",
     "File\n\r{1}\n\rdoes not look like an ArcView project: it contains NUL bytes. It cannot be saved."},
    {M::RefusalTooManyPathLines, "RefusalTooManyPathLines",
     "В проекте {1} строк Path:, а программа держит не больше {2}.\n\rПоказаны первые {2}; сохранить этот проект "
     "нельзя.",
     "The project has {1} Path: lines, and the program holds no more than {2}.\n\rThe first {2} are shown; this "
     "project cannot be saved."},
    {M::RefusalTooManyToWrite, "RefusalTooManyToWrite",
     "В проекте {1} строк Path:, а записать программа может не больше {2};\n\rсохранить этот проект нельзя.",
     "The project has {1} Path: lines, and the program can write no more than {2};\n\rthis project cannot be "
     "saved."},

    {M::TreeAddFailed, "TreeAddFailed", "{1} {2}", "{1} {2}"},
    {M::PathTooLongForTree, "PathTooLongForTree", "Путь длиннее 32 767 знаков не показан в дереве:\n\r{1}...",
     "A path longer than 32,767 characters is not shown in the tree:\n\r{1}..."},
    {M::SortColumnOutOfRange, "SortColumnOutOfRange", "Номер колонки ( {1} ) < {2} или >{3}",
     "Column number ( {1} ) < {2} or >{3}"},

    {M::BadNode, "BadNode", "неправильная нода", "wrong node"},
    {M::PathHasForbiddenCharacter, "PathHasForbiddenCharacter",
     "{1} содержит {2}, которого не может быть в пути проекта.\n\rЗамена не сделана.",
     "{1} contains {2}, which a project path cannot hold.\n\rNothing was replaced."},
    {M::FieldOldPath, "FieldOldPath", "Старый путь", "Old path"},
    {M::FieldNewPath, "FieldNewPath", "Новый путь", "New path"},
    {M::FieldFind, "FieldFind", "Найти", "Find"},
    {M::FieldReplace, "FieldReplace", "Заменить", "Replace"},
    {M::FilesNotCopied, "FilesNotCopied", "Не скопировано файлов: {1}", "Files not copied: {1}"},
    {M::CopyFailed, "CopyFailed", "Не удается скопировать файл {1}\n\rв файл {2}\n\rОшибка {3}\n\r{4}",
     "Cannot copy the file {1}\n\rto the file {2}\n\rError {3}\n\r{4}"},
    {M::CreateDirectoryQuestion, "CreateDirectoryQuestion", "Директории {1} не существует \nСоздать?",
     "The directory {1} does not exist \nCreate it?"},
    {M::CopyCancelled, "CopyCancelled", "Отмена копирования!", "Copying cancelled!"},
    {M::CopyTargetExists, "CopyTargetExists", "файл {1} существует", "the file {1} exists"},
    {M::DriveUnavailable, "DriveUnavailable", "Диск {1} недоступен", "The drive {1} is not available"},
    {M::ToVarExpected, "ToVarExpected",
     "--to-var ждёт ИМЯ=КАТАЛОГ (буквы, цифры и _ в имени), например GISDATA=\\\\srv\\gis, указано \"{1}\"",
     "--to-var expects NAME=DIR (letters, digits and _ in the name), for example GISDATA=\\\\srv\\gis, given \"{1}\""},
    {M::ConversionsExclusive, "ConversionsExclusive", "ключи --to-var, --to-unc и --to-drive не сочетаются друг с другом",
     "the options --to-var, --to-unc and --to-drive do not go together"},
    {M::NoPathsUnderDirectory, "NoPathsUnderDirectory", "нет путей в каталоге {1}", "no paths under {1}"},
    {M::FindOtherSpelling, "FindOtherSpelling", "тот же каталог в другом написании (--share):",
     "the same directory in its other spelling (--share):"},

    {M::SqlLoadingFailed, "SqlLoadingFailed", "{1}\n\r{2}", "{1}\n\r{2}"},
    {M::CellHasLineBreak, "CellHasLineBreak",
     "Текст ячейки содержит перевод строки, а запрос в проекте занимает одну строку.\n\rЯчейка не изменена.",
     "The cell's text contains a line break, and a query takes one line in the project.\n\rThe cell is "
     "unchanged."},
    {M::ReplacementHasLineBreak, "ReplacementHasLineBreak",
     "Текст замены содержит перевод строки, а запрос в проекте занимает одну строку.\n\rЗамена не сделана.",
     "The replacement text contains a line break, and a query takes one line in the project.\n\rNothing was "
     "replaced."},
    {M::CellsNotReplaced, "CellsNotReplaced", "Замена не сделана в ячейках: {1}\n\r{2} {3}",
     "Not replaced in cells: {1}\n\r{2} {3}"},

    {M::SaveQuestion, "SaveQuestion", "Сохранить изменения?", "Save the changes?"},
    {M::SaveAsOntoBackup, "SaveAsOntoBackup",
     "{1}\n\r— резервная копия проекта (предыдущая версия). Сохраните проект под другим именем.",
     "{1}\n\ris the project's backup (its previous version). Save the project under another name."},
    {M::SaveRefused, "SaveRefused", "{1}\n\rПроект не записан.", "{1}\n\rThe project was not written."},
    {M::SaveFailed, "SaveFailed", "{1}\n{2}\n{3}\nПроект не записан.", "{1}\n{2}\n{3}\nThe project was not written."},
    {M::ProjectUnchanged, "ProjectUnchanged", "Проект не изменён: файл не переписан.",
     "The project is unchanged: the file was not rewritten."},
    {M::OverwriteQuestion, "OverwriteQuestion", "Файл существует\n\r{1}\n\rПереписать?",
     "The file exists\n\r{1}\n\rOverwrite it?"},
    {M::WriterFailed, "WriterFailed", "{1}\n{2}\n{3}\nПроект не записан.",
     "{1}\n{2}\n{3}\nThe project was not written."},
    {M::UnwrittenSqlPaths, "UnwrittenSqlPaths",
     "Эти пути стоят внутри объектов SQL, их строки записаны без изменений:{1}",
     "These paths stand inside SQL objects; their lines were written unchanged:{1}"},
    {M::ExportExtensionInDevelopment, "ExportExtensionInDevelopment", "Для файлов с расширением {1}в стадии разработки",
     "Files with the extension {1} are not supported yet"},
    {M::ExportFailed, "ExportFailed", "{1}", "{1}"},

    {M::CommandLineNameNotInCodePage, "CommandLineNameNotInCodePage",
     "Имя файла в командной строке содержит знаки, которых нет в кодовой странице Windows-1251.",
     "The file name on the command line contains characters that code page Windows-1251 does not have."},
    {M::FieldNotInCodePage, "FieldNotInCodePage",
     "В поле \"{1}\" есть знаки, которых нет в кодовой странице Windows-1251. Исправьте текст и повторите команду.",
     "The field \"{1}\" contains characters that code page Windows-1251 does not have. Correct the text and repeat "
     "the command."},
    {M::CellNotInCodePage, "CellNotInCodePage",
     "В ячейке есть знаки, которых нет в кодовой странице Windows-1251. Исправьте текст или нажмите Esc.",
     "The cell contains characters that code page Windows-1251 does not have. Correct the text or press Esc."},
    {M::ChosenDirectoryNotInCodePage, "ChosenDirectoryNotInCodePage",
     "Имя этой директории содержит знаки, которых нет в кодировке проекта (Windows-1251). Выберите другую "
     "директорию.",
     "The name of this directory contains characters that the project's code page (Windows-1251) does not have. "
     "Choose another directory."},
    {M::ChosenFileNotInCodePage, "ChosenFileNotInCodePage",
     "Имя файла содержит знаки, которых нет в кодовой странице Windows-1251.",
     "The file name contains characters that code page Windows-1251 does not have."},
    {M::About, "About",
     "Tamrel v1.1\r\nРазработчики Tamrel\r\nЗамечания и предложения присылайте по адресу:\r\n"
     "mailto:tamrel@example.org\r\n\r\n2026",
     "Tamrel v1.1\r\nThe Tamrel developers\r\nPlease send remarks and suggestions to:\r\n"
     "mailto:tamrel@example.org\r\n\r\n2026"},

    // The status line has two short lines in the bottom frame, which fit it at any count in
    // either language; the whole sentence is its tooltip.
    {M::StatusChanged, "StatusChanged", "Изменено: {1}", "Changed: {1}"},
    {M::StatusMissing, "StatusMissing", "нет файла: {1}", "no file: {1}"},
    {M::StatusFiles, "StatusFiles", "Скопировано: {1}", "Copied: {1}"},
    {M::StatusFilesOf, "StatusFilesOf", "Скопировано: {1} из {2}", "Copied: {1} of {2}"},
    {M::StatusInFull, "StatusInFull",
     "Изменено записей: {1}, нет файла на новом месте: {2}, скопировано файлов: {3}, не скопировано: {4}",
     "Entries changed: {1}, no file at the new place: {2}, files copied: {3}, not copied: {4}"},
    {M::StatusReplaceUndone, "StatusReplaceUndone", "Замена путей отменена.", "Path replacement undone."},
    {M::StatusSqlUndone, "StatusSqlUndone", "Изменение SQL отменено.", "SQL change undone."},
    {M::StatusCopiesStay, "StatusCopiesStay", "Файлы остались на диске: {1}", "Copied files stay on disk: {1}"},
    {M::StatusCopiesStayInFull, "StatusCopiesStayInFull", "Скопированные файлы ({1}) остались на диске.",
     "The copied files ({1}) stay on disk."},
    {M::StatusReplaceRedone, "StatusReplaceRedone", "Замена путей повторена.", "Path replacement redone."},
    {M::StatusSqlRedone, "StatusSqlRedone", "Изменение SQL повторено.", "SQL change redone."},
    {M::StatusNotCopiedAgain, "StatusNotCopiedAgain", "Файлы заново не копировались.", "No files were copied again."},
    {M::CopyProgress, "CopyProgress", "Копирование: файл {1} из {2}, {3} из {4} МБ",
     "Copying: file {1} of {2}, {3} of {4} MB"},

    {M::FailPathNotFound, "FailPathNotFound", "Путь не найден ({1})", "Path not found ({1})"},
    {M::FailPermissionDenied, "FailPermissionDenied", "Отказано в разрешении ({1})", "Permission denied ({1})"},
    {M::FailFileExists, "FailFileExists", "Файл уже существует ({1})", "File already exists ({1})"},
    {M::FailDiskFull, "FailDiskFull", "Диск заполнен ({1})", "Disk full ({1})"},
    {M::FailIsDirectory, "FailIsDirectory", "Ошибка доступа к пути/файлу: это каталог ({1})",
     "Path/file access error: this is a directory ({1})"},
    {M::FailIo, "FailIo", "Ошибка ввода/вывода: {1} ({2})", "Input/output error: {1} ({2})"},
    {M::FailNameTooLong, "FailNameTooLong", "Слишком длинное имя файла ({1})", "File name too long ({1})"},
    {M::FailLinkLoop, "FailLinkLoop", "Слишком много уровней символических ссылок ({1})",
     "Too many levels of symbolic links ({1})"},
    {M::FailFileNotFound, "FailFileNotFound", "Файл не найден ({1})", "File not found ({1})"},
    {M::FailNotOrdinary, "FailNotOrdinary",
     "Это не обычный файл (устройство, канал, сокет, каталог или ссылка на них), заменить его нельзя ({1})",
     "This is not an ordinary file (a device, pipe, socket, directory or a link to one); it cannot be replaced "
     "({1})"},
    {M::FailReadOnly, "FailReadOnly", "Отказано в разрешении: файл только для чтения, заменить его нельзя ({1})",
     "Permission denied: the file is read-only and cannot be replaced ({1})"},
    {M::FailReadOnlyFileSystem, "FailReadOnlyFileSystem",
     "Отказано в разрешении: диск или папка подключены только для чтения, записать на них нельзя ({1})",
     "Permission denied: the disk or folder is mounted read-only and cannot be written to ({1})"},
    {M::FailHardLinked, "FailHardLinked",
     "У файла {1} жёстких ссылки: новый файл отделил бы его от остальных, поэтому он не заменён ({2})",
     "The file has {1} hard links: a new file would separate it from the others, so it was not replaced ({2})"},
    {M::FailCopyOntoItself, "FailCopyOntoItself", "Отказано в разрешении: файл нельзя скопировать сам в себя ({1})",
     "Permission denied: a file cannot be copied onto itself ({1})"},
    {M::FailChangedOnDisk, "FailChangedOnDisk", "Файл проекта изменён или удалён после открытия ({1})",
     "The project file was changed or removed after it was opened ({1})"},
    {M::FailExchangeBack, "FailExchangeBack",
     "Сохранение прервано, и прежний файл проекта не удалось вернуть на место: он сохранён как {1} ({2})",
     "The save was broken off and the previous project file could not be put back: it is kept as {1} ({2})"},
    {M::SaveWarning, "SaveWarning", "{1}", "{1}"},
    {M::WarnDirectoryNotFlushed, "WarnDirectoryNotFlushed",
     "Проект записан, но каталог не удалось сбросить на диск: при сбое питания запись может пропасть ({1})",
     "The project was written, but its directory could not be flushed to disk: a power cut may undo the save ({1})"},
    {M::FailListingIncomplete, "FailListingIncomplete",
     "Каталог прочитан не полностью: в его списке нет файла {1}",
     "The directory was not read completely: its listing does not hold the file {1}"},
    {M::FailAppendOnly, "FailAppendOnly",
     "Отказано в разрешении: в этом каталоге файлы можно только добавлять, заменить файл в нём нельзя ({1})",
     "Permission denied: files can only be added to this directory, none can be replaced there ({1})"},
    {M::FailLockedByAnother, "FailLockedByAnother",
     "Файл занят: его сейчас сохраняет другая программа, запись не выполнена ({1})",
     "The file is busy: another program is saving it, so it was not written ({1})"},
    {M::FailOverflow, "FailOverflow", "Переполнение", "Overflow"},
    {M::FailDialogCancelled, "FailDialogCancelled", "Выбрана отмена", "Cancel was selected"},
    {M::FailDuplicateKey, "FailDuplicateKey", "Ключ не уникален в коллекции", "Key is not unique in collection"},
    {M::FailElementNotFound, "FailElementNotFound", "Элемент не найден", "Element not found"},
    {M::FailSubscript, "FailSubscript", "Индекс вне допустимого диапазона", "Subscript out of range"},
    {M::FailColumnWidth, "FailColumnWidth", "Недопустимая ширина колонки", "Invalid column width"},
    {M::FailCannotRemoveRow, "FailCannotRemoveRow", "Нельзя удалить эту строку", "This row cannot be removed"},
    {M::FailInputPastEnd, "FailInputPastEnd", "Ввод за пределами конца файла", "Input past end of file"},
    {M::FailReadPastEnd, "FailReadPastEnd", "Чтение после конца файла", "Read past the end of the file"},
    {M::FailSqlObjectCutOff, "FailSqlObjectCutOff",
     "Чтение после конца файла: объект SQL {1} со строки {2} обрывается концом файла, файл повреждён",
     "Read past the end of the file: the SQL object {1} from line {2} is cut off by the end of the file; the file is damaged"},
    {M::FailInvalidCall, "FailInvalidCall", "Недопустимый вызов процедуры или аргумент",
     "Invalid procedure call or argument"},
    {M::FailSqlNoFromAfterSelect, "FailSqlNoFromAfterSelect",
     "Не удается выделить часть SELECT запроса: нет \" FROM \" после \"SELECT \"",
     "Cannot take the SELECT part of the query: no \" FROM \" after \"SELECT \""},
    {M::FailSqlNoFromBeforeWhere, "FailSqlNoFromBeforeWhere",
     "Не удается выделить часть FROM запроса: нет \" FROM \" перед \" WHERE \"",
     "Cannot take the FROM part of the query: no \" FROM \" before \" WHERE \""},
    // The characters a path cannot hold, as the message about them names them.
    {M::CharQuote, "CharQuote", "символ \" (кавычка)", "the character \" (double quote)"},
    {M::CharCarriageReturn, "CharCarriageReturn", "символ CR (возврат каретки)", "the character CR (carriage return)"},
    {M::CharLineFeed, "CharLineFeed", "символ LF (перевод строки)", "the character LF (line feed)"},
    {M::CharTab, "CharTab", "символ TAB (табуляция)", "the character TAB (tab)"},
    {M::CharControl, "CharControl", "управляющий символ с кодом {1}", "the control character with code {1}"},
}};

}  // namespace

// Finds the entry by position alone: the numeric value of id is the index into kCatalog, so the
// cost is the same for the first message and the last, and no name is searched for or compared at
// run time. That the entry found really carries this id rests on the static_assert below, which
// ties the order of the table to the order of MessageId when the program is built. A new message
// therefore needs its name in MessageId and its row in kCatalog at the same place.
const MessageText& catalogEntry(MessageId id) {
  // TitleApp is row 0 and TitleError row 3, so catalogEntry(MessageId::TitleError) reads
  // kCatalog[3], the row with "Ошибка" and "Error". The id must be one of the named messages, from
  // 0 to kMessageCount - 1: operator[] of std::array promises no range check, so a number cast to
  // MessageId from outside that range must not get this far. Binding by reference avoids copying
  // the row.
  const auto& entry = kCatalog[static_cast<std::size_t>(id)];
  // The reference stays valid for the whole run, because kCatalog is a constant at namespace scope
  // and not a local of this function. Callers may keep it or its address, and two calls with the
  // same id give the same object. The row holds both languages and its places such as {1} still
  // unfilled; choosing a text and filling it in happen outside this function.
  return entry;
}

// A name standing at another name's place would show the wrong text for both.
static_assert([] {
  // Runs in the compiler, not in the program: the lambda is called inside static_assert, which
  // works because kCatalog is constexpr and already defined above. Each row's id must equal its
  // index. If the rows of TitleError (3) and TitleCopyError (4) changed places, i = 3 would find
  // id 4 and the build would stop. A row left out in the middle is caught too, since the rows
  // after it move up by one, and so is a row entered twice, since one id cannot equal two indexes.
  // A row too many does not fit the array and fails before this check.
  for (int i = 0; i < kMessageCount; ++i)
    if (static_cast<int>(kCatalog[static_cast<std::size_t>(i)].id) != i) return false;
  // Reached only when all kMessageCount rows matched, so every index from 0 up has its own id and
  // catalogEntry can do without a check of its own. Only the ids are compared here. The name
  // string beside each id, the two texts and the agreement of their places are not looked at, so
  // whoever edits a row has to keep those in step by hand: a {2} in the Russian text needs its {2}
  // in the English one.
  return true;
}());

}  // namespace tamrel
