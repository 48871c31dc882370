#include "app/help.h"

#include <filesystem>

#include "db/utf8_path.h"
#include "platform/platform.h"

std::string HelpPagePath() {
  return Utf8FromPath(PathFromUtf8(GetProjectDir()) / "Ajutor" / "TALVORN.htm");
}

namespace {
std::string ViewerMissingText(const std::string& page) {
  return "Pagina de ajutor nu a putut fi deschisa: nu exista un program care sa o afiseze.\n"
         "Deschideti-o intr-un navigator web: " +
         page;
}
}  // namespace

int btAjutor(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  const std::string page = HelpPagePath();
  // A negative answer (the check itself failed) still tries to open the page.
  if (FileExists(page, nullptr) == 0) {
    MessagePopup("Eroare la deschiderea fisierului", "Fisierul de ajutor nu exista.");
    return 0;
  }
  // Without a desktop viewer (no xdg-open) the user still learns where the page is.
  if (OpenDocument(page) != PLAT_OK) MessagePopup("Eroare", ViewerMissingText(page).c_str());
  return 0;
}
