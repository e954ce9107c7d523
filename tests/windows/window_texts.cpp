// SPDX-License-Identifier: GPL-3.0-or-later
// Reads and drives another program's dialog under Wine as a person would read and click it, so that a shell test
// can check an installer's pages: the texts of a top-level window's visible controls, or a click on one of its
// buttons. It goes through the window messages any Windows dialog answers (WM_GETTEXT, BM_GETCHECK, WM_COMMAND).
// TITLE is the top-level window's title, without blanks around it.
//   window_texts TITLE               prints each visible control's text, one control a line (line breaks inside a
//                                    text as " | "), a check box as "[x] text" or "[ ] text"; exits 1 without
//                                    such a window
//   window_texts TITLE --click TEXT  clicks the visible, enabled button whose text, without its "&", is TEXT;
//                                    exits 1 without such a window or button
//   window_texts TITLE --pictures    prints each visible picture control as it is on the screen, one a line:
//                                    "picture WIDTHxHEIGHT" and its three most frequent colours as "RRGGBB:share"
//                                    with the share in per cent; exits 1 without such a window
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

std::wstring windowText(HWND window)
{
    DWORD_PTR length = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 5000, &length))
        return {};
    std::wstring text(length + 1, L'\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(
            window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 5000, &copied))
        return {};
    text.resize(copied);
    return text;
}

std::wstring className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return name;
}

bool isCheckBox(HWND window)
{
    const LONG type = GetWindowLongW(window, GWL_STYLE) & BS_TYPEMASK;
    return className(window) == L"Button"
        && (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE);
}

std::wstring withoutAccelerator(std::wstring text)
{
    std::wstring plain;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'&' && i + 1 < text.size())
            ++i;
        plain += text[i];
    }
    return plain;
}

// NSIS's caption ends in a blank on some pages.
std::wstring trimmed(const std::wstring& text)
{
    const size_t first = text.find_first_not_of(L' ');
    return first == std::wstring::npos ? std::wstring() : text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

struct Search {
    const std::wstring* title;
    HWND found;
};

HWND findTopLevel(const std::wstring& title)
{
    Search search { &title, nullptr };
    EnumWindows(
        [](HWND window, LPARAM data) -> BOOL {
            auto* search = reinterpret_cast<Search*>(data);
            if (IsWindowVisible(window) && trimmed(windowText(window)) == *search->title) {
                search->found = window;
                return FALSE;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The visible controls in the order Windows keeps them, the page's own (NSIS shows a page as a child dialog)
// within it.
std::vector<HWND> visibleControls(HWND window)
{
    std::vector<HWND> controls;
    EnumChildWindows(
        window,
        [](HWND control, LPARAM data) -> BOOL {
            if (IsWindowVisible(control))
                reinterpret_cast<std::vector<HWND>*>(data)->push_back(control);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    return controls;
}

void print(const std::wstring& text)
{
    std::wstring line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == L'\r')
            continue;
        line += text[i] == L'\n' ? std::wstring(L" | ") : std::wstring(1, text[i]);
    }
    line += L'\n';
    const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), nullptr, 0, nullptr, nullptr);
    std::string bytes(size, '\0');
    WideCharToMultiByte(CP_UTF8, 0, line.data(), int(line.size()), bytes.data(), size, nullptr, nullptr);
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), bytes.data(), DWORD(bytes.size()), &written, nullptr);
}

// A picture control's pixels as the screen shows them, which is what a person sees of it.
void printPicture(HWND control)
{
    RECT area {};
    GetWindowRect(control, &area);
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0)
        return;
    HDC screen = GetDC(nullptr);
    HDC copy = CreateCompatibleDC(screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(copy, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(copy, bitmap);
    BitBlt(copy, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
    std::map<DWORD, int> counts;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i)
        ++counts[pixels[i] & 0xFFFFFF];
    SelectObject(copy, previous);
    DeleteObject(bitmap);
    DeleteDC(copy);
    ReleaseDC(nullptr, screen);

    std::vector<std::pair<int, DWORD>> frequent;
    for (const auto& [colour, count] : counts)
        frequent.emplace_back(count, colour);
    std::sort(frequent.rbegin(), frequent.rend());
    wchar_t line[256];
    int used = swprintf(line, 256, L"picture %dx%d", width, height);
    for (size_t i = 0; i < frequent.size() && i < 3; ++i)
        used += swprintf(line + used, 256 - used, L" %06lx:%d", frequent[i].second,
            int(frequent[i].first * 100LL / (width * height)));
    print(line);
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 2 && !(argc == 4 && std::wstring(argv[2]) == L"--click")
        && !(argc == 3 && std::wstring(argv[2]) == L"--pictures")) {
        print(L"usage: window_texts TITLE [--click BUTTON | --pictures]");
        return 2;
    }
    const HWND window = findTopLevel(argv[1]);
    if (!window)
        return 1;
    const std::vector<HWND> controls = visibleControls(window);
    if (argc == 3) {
        for (HWND control : controls) {
            if (className(control) == L"Static" && (GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_BITMAP)
                printPicture(control);
        }
        return 0;
    }
    if (argc == 4) {
        for (HWND control : controls) {
            if (className(control) == L"Button" && IsWindowEnabled(control)
                && withoutAccelerator(windowText(control)) == argv[3]) {
                // What a click tells the dialog, whichever window is active; posted, as a person's click arrives, for
                // the page it leads to may show a box that waits for an answer.
                PostMessageW(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                    reinterpret_cast<LPARAM>(control));
                return 0;
            }
        }
        return 1;
    }
    for (HWND control : controls) {
        const std::wstring text = withoutAccelerator(windowText(control));
        if (text.empty())
            continue;
        if (isCheckBox(control))
            print((SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED ? L"[x] " : L"[ ] ") + text);
        else
            print(text);
    }
    return 0;
}
