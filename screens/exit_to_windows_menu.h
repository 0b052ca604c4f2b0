// The quit question window, owned by the application core (TheExitMenu).
#pragma once

namespace screens {

class ExitToWindowsMenu {
 public:
  ExitToWindowsMenu();
  ExitToWindowsMenu(const ExitToWindowsMenu&) = delete;
  ExitToWindowsMenu& operator=(const ExitToWindowsMenu&) = delete;

  // Builds the question from its menu.xml keys; false on failure.
  virtual bool Init();
  virtual int Render(int keepTransforms);
  virtual void Release();
  virtual ~ExitToWindowsMenu();

  int Visible = 0;
};

}  // namespace screens
