// Header only, constants: the window's resources, its texts and the dialog
// templates that place every control, in dialog units. Both windows read them:
// the Qt one maps dialog units through its font, the Win32 one hands them to
// the dialog manager as they are.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace orrindale::window {

enum class ControlKind {
    kStatic,      // a label, left-aligned, wrapping at its width
    kPicture,     // the application icon, centred
    kGroupBox,    // a frame without a caption
    kPicker,      // a path picker: an edit box with a browse button at its right end
    kPushButton,  // a push button with the template's text
    kProgress,    // a progress bar
    kLink,        // a one-line text that may end in a link
};

// One control of a dialog template: what it is, its id (0 for none), its
// rectangle in dialog units and its text.
struct ControlTemplate {
    ControlKind kind;
    int id;
    int x;
    int y;
    int width;
    int height;
    std::string_view text;
};

struct DialogTemplate {
    std::string_view caption;
    int width;   // client area, dialog units
    int height;  // client area, dialog units
};

// The title of every message box. The review's own messages ("File is
// ready." and the rest) come from the review (review/review_run.h), which
// the command line shares.
inline constexpr std::string_view kMessageTitle = "Orrindale";
inline constexpr std::string_view kAboutMenuText = "&About Orrindale...";
// The name of the file dialog's one filter, which lets every file through.
inline constexpr std::string_view kAllFilesFilterName = "All Files (*.*)";

// While a job runs, the button that started it reads kStopText; it, Esc or the
// close box ask the stop question, with Yes and No and No the default.
inline constexpr std::string_view kStopText = "Stop";
// After Yes, until the job has ended; then the job's status line says so.
inline constexpr std::string_view kStoppingText = "Stopping\u2026";
inline constexpr std::string_view kStoppedText = "Stopped. Nothing was changed.";
// The buttons of the box that a file held by another program brings up.
inline constexpr std::string_view kTryAgainText = "Try Again";
inline constexpr std::string_view kCancelText = "Cancel";
inline constexpr std::string_view kStopReviewQuestion = "Stop the review? Nothing will be changed.";
inline constexpr std::string_view kStopConversionQuestion =
    "Stop the conversion? Nothing will be changed.";
// The phase beside a job's progress bar.
inline constexpr std::string_view kReadingListText = "Reading the list\u2026";
inline constexpr std::string_view kCheckingRecordsText = "Checking records\u2026";
inline constexpr std::string_view kWritingFilesText = "Writing the files\u2026";
inline constexpr std::string_view kWritingWorkbookText = "Writing the workbook\u2026";
inline constexpr std::string_view kPackingWorkbookText = "Packing the workbook\u2026";
inline constexpr std::string_view kCheckingWorkbookText = "Checking the workbook\u2026";
// The second button of the box after a review that wrote its files.
inline constexpr std::string_view kOpenFolderText = "Open Folder";
// The link at the end of the status line after a conversion.
inline constexpr std::string_view kOpenLinkText = "Open";
// A job shows its progress bar once it has run this long.
inline constexpr int kProgressDelayMs = 500;

// Main window.
inline constexpr int kInputPickerId = 4;
inline constexpr int kResultsPickerId = 5;
// The payer's list that was reviewed, to match the results to: optional.
inline constexpr int kListPickerId = 6;
// The two buttons keep the command ids that the window's dialog has always
// given them, so that tools which drive a window by its control ids (UI
// automation scripts) find them there. They lie far above the other
// controls' ids, and above a picker's browse button (the picker's id plus
// kBrowseButtonOffset in the Win32 window).
inline constexpr int kRunButtonId = 3664;
inline constexpr int kConvertButtonId = 3666;

// A picker's browse button takes this much of the picker's width, at its
// right end, and the picker's full height; dialog units.
inline constexpr int kBrowseButtonWidth = 16;

inline constexpr DialogTemplate kMainDialog = {"Orrindale and Display", 420, 388};

// In template order, which is also the order of keyboard focus and drawing.
inline constexpr std::array<ControlTemplate, 23> kMainControls = {{
    {ControlKind::kStatic, 0, 25, 49, 364, 17,
     "Before submitting a file for Bulk TIN matching, run your notepad file through this "
     "program to highlight and eliminate potential errors."},
    {ControlKind::kStatic, 0, 51, 74, 49, 8, "1.  Find the file:"},
    {ControlKind::kPicker, kInputPickerId, 108, 71, 185, 14, ""},
    {ControlKind::kPushButton, kRunButtonId, 65, 88, 65, 14, "Run"},
    {ControlKind::kStatic, 0, 51, 90, 8, 8, "2."},
    {ControlKind::kStatic, 0, 73, 204, 268, 8,
     "b. Ready for TIN Match.txt - This is the file you want to upload to E-services."},
    {ControlKind::kStatic, 0, 51, 113, 298, 8,
     "3.  Two new files are created in the same directory folder that the original file was "
     "found."},
    {ControlKind::kStatic, 0, 81, 152, 237, 8,
     "A valid name consists of A-Z, a-z, space, and hyphen.   Which means that"},
    {ControlKind::kStatic, 0, 81, 186, 270, 8,
     "are not allowed.  Software also checks whether the TIN is 9 digits."},
    {ControlKind::kPicture, 0, 25, 234, 37, 28, ""},
    {ControlKind::kStatic, 0, 72, 233, 325, 26,
     "Orrindale checks a TIN list before you upload it, and turns the results that come back "
     "into a workbook. It works on your files alone: it sends nothing anywhere and keeps "
     "nothing between runs."},
    {ControlKind::kGroupBox, 0, 18, 219, 386, 51, ""},
    {ControlKind::kStatic, 0, 25, 12, 369, 16,
     "TIN Matching is a pre-filing service offered to payers and/or authorized agents who "
     "submit any of six information returns subject to backup withholding (Forms 1099-B, "
     "INT, DIV, OID, PATR, and MISC). Bulk TIN Matching allows"},
    {ControlKind::kStatic, 0, 70, 135, 224, 8,
     "a.  Potential Errors.txt - This file lists out all of the errors that were found."},
    {ControlKind::kStatic, 0, 102, 167, 220, 8,
     ". (period) , (comma) : (colon) ' (apostrophe) and  !@#$%^&*()+=<>\"/]{}"},
    {ControlKind::kStatic, 0, 25, 29, 369, 9,
     "authorized agents filing any of the six information returns to match up to 100,000 TIN "
     "and name combinations."},
    {ControlKind::kStatic, 0, 52, 342, 86, 8, "5.  Convert results to excel:"},
    {ControlKind::kStatic, 0, 52, 279, 319, 19,
     "You upload to E-services.  Wait.  Now the results are available.  Here you can convert "
     "the results file into a nice looking excel file."},
    {ControlKind::kPushButton, kConvertButtonId, 147, 339, 65, 14, "Convert"},
    {ControlKind::kStatic, 0, 53, 306, 71, 8, "4.  Find the results file:"},
    {ControlKind::kPicker, kResultsPickerId, 128, 304, 185, 14, ""},
    {ControlKind::kStatic, 0, 65, 324, 150, 8, "Your list, to match the results to (optional):"},
    {ControlKind::kPicker, kListPickerId, 218, 322, 185, 14, ""},
}};

// The template's text of the main window's control `id` ("Run" for
// kRunButtonId), which a button takes back after it has read "Stop".
constexpr std::string_view MainControlText(int id) {
    for (const ControlTemplate& control : kMainControls) {
        if (control.id == id) {
            return control.text;
        }
    }
    return {};
}

// Shown while a job runs (the bar and its phase, in the free space right of
// each job's button), or while its status line has something to say (below
// the button), hidden otherwise.
inline constexpr int kReviewProgressId = 20;
inline constexpr int kReviewPhaseId = 21;
inline constexpr int kConvertProgressId = 22;
inline constexpr int kConvertPhaseId = 23;
inline constexpr int kConvertStatusId = 24;
inline constexpr int kReviewStatusId = 25;
// After a conversion matched to the payer's list: how its rows came out.
inline constexpr int kListStatusId = 26;

inline constexpr std::array<ControlTemplate, 7> kJobControls = {{
    {ControlKind::kProgress, kReviewProgressId, 140, 90, 100, 10, ""},
    {ControlKind::kStatic, kReviewPhaseId, 246, 91, 110, 8, ""},
    {ControlKind::kStatic, kReviewStatusId, 65, 104, 343, 8, ""},
    {ControlKind::kProgress, kConvertProgressId, 222, 341, 80, 10, ""},
    {ControlKind::kStatic, kConvertPhaseId, 308, 342, 100, 8, ""},
    {ControlKind::kLink, kConvertStatusId, 52, 359, 356, 8, ""},
    {ControlKind::kStatic, kListStatusId, 52, 368, 356, 8, ""},
}};

// True for the controls of kJobControls, which a window creates hidden.
constexpr bool IsJobControl(int id) {
    for (const ControlTemplate& control : kJobControls) {
        if (control.id == id) {
            return true;
        }
    }
    return false;
}

// About box.
inline constexpr int kAboutOkId = 1;

inline constexpr DialogTemplate kAboutDialog = {"About Orrindale", 235, 55};

// The version line, empty here, is filled in from the build's version by
// AboutControls (window/about.h).
inline constexpr std::array<ControlTemplate, 4> kAboutControls = {{
    {ControlKind::kPicture, 0, 11, 17, 20, 20, ""},
    {ControlKind::kStatic, 0, 40, 10, 119, 8, ""},
    {ControlKind::kStatic, 0, 40, 25, 119, 8, "TIN list review for Bulk TIN Matching"},
    {ControlKind::kPushButton, kAboutOkId, 178, 7, 50, 14, "OK"},
}};
// The place of the version line in kAboutControls.
inline constexpr std::size_t kAboutVersionLine = 1;

}  // namespace orrindale::window
