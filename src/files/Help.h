#pragma once
// The program's own help: HTML pages in the Info folder of the files the program ships, opened
// in the desktop's web browser. Every window with a "Help" button or menu item opens its page
// through openHelpPage().

#include <QString>

namespace tarvik {

class Prompts;

// share/tarvik/Info of the shipped files.
QString helpFolder();

// Opens `page` ("oscilloscope.html"), at `section` (an anchor of the page) when one is given,
// from `folder` (by default helpFolder()). A page that is not there, or that the desktop cannot
// open, is reported through `prompts` with its full path; false then.
bool openHelpPage(const QString& page, Prompts& prompts, const QString& section = {},
                  const QString& folder = {});

} // namespace tarvik
