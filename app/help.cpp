#include "app/help.h"

#include <filesystem>

#include "platform/platform.h"

std::string HelpPagePath() {
  return (std::filesystem::path(GetProjectDir()) / "Ajutor" / "TALVORN.htm").string();
}

int btAjutor(int, int, int event, void*, int, int) {
  if (event != EVENT_COMMIT) return 0;
  const std::string page = HelpPagePath();
  // A negative answer (the check itself failed) still tries to open the page.
  if (FileExists(page, nullptr) != 0)
    OpenDocument(page);
  else
    MessagePopup("Eroare la deschiderea fisierului", "Fisierul de ajutor nu exista.");
  return 0;
}
