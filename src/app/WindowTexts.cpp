#include "WindowTexts.h"

#include <QHash>
#include <QSettings>
#include <QStringList>

namespace tamrel::gui {

namespace {

Language g_language = Language::Russian;

struct Caption {
  const char* russian;
  const char* english;
};

// The main window, its status line and title, the directory chooser and the find dialog.
constexpr Caption kCaptions[] = {
    {"Смена пути в проекте", "Change paths in a project"},
    {"Главная", "Main"},
    {"SQL", "SQL"},
    {"Заменить (F6)", "Replace (F6)"},
    {"Заменить", "Replace"},
    {"Найти (F5)", "Find (F5)"},
    {"Найти файлы…", "Find files…"},
    {"Во всем проекте", "Whole project"},
    {"Копировать файлы", "Copy files"},
    {"Перезаписывать", "Overwrite"},
    {"одинаковые имена", "same names"},
    {"Старый", "Old"},
    {"Новый", "New"},
    {"Путь", "Path"},
    {"Перевыбрать SQL", "Reload SQL"},
    {"Краткая форма (Экспорт)", "Short form (Export)"},
    {"Полная форма (Экспорт)", "Full form (Export)"},
    {"Сортировка по возрастанию", "Sort ascending"},
    {"Сортировка по убыванию", "Sort descending"},
    {"выход", "exit"},
    {"открыть проект", "open a project"},
    {"сохранить изменения как ...", "save the changes as ..."},
    {"сохранить изменения", "save the changes"},
    {"Старый файл", "Old file"},
    {"Новый файл", "New file"},
    {"Старый каталог", "Old directory"},
    {"Новый каталог", "New directory"},
    {"Старый корень", "Old root"},
    {"Новый корень", "New root"},
    {" — ", " — "},
    {"Открыть", "Open"},
    {"Отмена", "Cancel"},
    {" (", " ("},
    {")", ")"},
    {"%1 из %2", "%1 of %2"},
    {"0 из %1", "0 of %1"},
    {"\nПапка %1 не прочитана: %2", "\nFolder %1 not read: %2"},
    {"В проекте нет недостающих файлов.", "The project has no missing files."},
    {"Глубина:", "Depth:"},
    {"Добавить папку…", "Add folder…"},
    {"Закрыть", "Close"},
    {"Имя папки содержит знаки, которых нет в кодовой странице %1: ",
     "The folder name contains characters that code page %1 does not have: "},
    {"Искать", "Search"},
    {"Найдено", "Found"},
    {"Недостающих файлов: %1 в каталогах: %2.", "Missing files: %1 in directories: %2."},
    {"Папка для поиска", "Folder to search"},
    {"Папки для поиска:", "Folders to search:"},
    {"Поиск перемещённых файлов", "Find moved files"},
    {"Поиск прерван. ", "Search stopped. "},
    {"Поиск…", "Searching…"},
    {"Применить отмеченные", "Apply the checked"},
    {"Убрать", "Remove"},
    {"в нескольких местах", "in several places"},
    {"выберите одно из мест: %1", "choose one of the places: %1"},
    {"не найдено", "not found"},
    {"Изменения…", "Changes…"},
    {"что запишет сохранение", "what saving would write"},
    {"Отчёт…", "Report…"},
    {"отчёт об изменениях проекта в файле HTML", "a report of the project's changes in an HTML file"},
    {"Изменения перед сохранением", "Changes before saving"},
    {"Сохранение остановится: %1", "Saving would stop: %1"},
    {"Сохранение ничего не изменит в файле проекта.", "Saving would change nothing in the project file."},
    {"Сохранение изменит путей: %1, объектов SQL: %2.", "Saving would change paths: %1, SQL objects: %2."},
    {"Строка", "Line"},
    {"Что", "What"},
    {"Было", "Before"},
    {"Стало", "After"},
    {"Запрос SQL", "SQL query"},
    {"Соединение SQL", "SQL connection"},
    // The find dialog's places beyond the likeliest.
    {"… и ещё мест: %1", "… and %1 more places"},
    // The copying's progress.
    {"остановить копирование перед следующим файлом", "stop copying before the next file"},
    // The code page menu of the tree's root.
    {"Кодовая страница проекта", "Project code page"},
    {"Кодовая страница проекта (сначала сохраните изменения)", "Project code page (save the changes first)"},
    {"Смена кодовой страницы открывает проект заново: сохраните или отмените изменения.",
     "Changing the code page opens the project again: save or undo the changes first."},
};

const QHash<QString, QString>& englishCaptions() {
  static const QHash<QString, QString> table = [] {
    QHash<QString, QString> t;
    for (const Caption& c : kCaptions) t.insert(QString::fromUtf8(c.russian), QString::fromUtf8(c.english));
    return t;
  }();
  return table;
}

}  // namespace

Language windowLanguage() { return g_language; }
void setWindowLanguage(Language language) { g_language = language; }

QString caption(const QString& russian) {
  if (g_language == Language::Russian) return russian;
  return englishCaptions().value(russian, russian);
}

QString caption(const char* russianUtf8) { return caption(QString::fromUtf8(russianUtf8)); }

bool hasEnglishCaption(const QString& russian) { return englishCaptions().contains(russian); }

Language startLanguage(QStringList& arguments) {
  Language language = Language::Russian;
  const QSettings settings(QStringLiteral("Tamrel"), QStringLiteral("tamrel"));
  parseLanguage(settings.value(QStringLiteral("language"), QStringLiteral("ru")).toString().toStdString(), language);
  for (qsizetype i = 0; i < arguments.size(); ++i) {
    QString code;
    if (arguments[i] == QStringLiteral("--lang") && i + 1 < arguments.size()) {
      code = arguments[i + 1];
      arguments.remove(i, 2);
    } else if (arguments[i].startsWith(QStringLiteral("--lang="))) {
      code = arguments[i].mid(7);
      arguments.remove(i);
    } else {
      continue;
    }
    Language chosen = Language::Russian;
    parseLanguage(code.toStdString(), chosen);
    language = chosen;
    break;
  }
  return language;
}

}  // namespace tamrel::gui
