/*
 * Shows the two modal dialogs of the Windows host and turns their outcomes into answers the caller
 * can switch on. A message box is tried first as a task dialog, which can carry the caller's own
 * button labels, and falls back to the plain system box when that function is absent or fails. The
 * save dialog runs as one chain of COM calls in which a failed step skips the later ones and ends
 * as an error text. Both convert UTF-8 to UTF-16 on the way in and are owned by the main window.
 */
#include "win32_platform.h"

#include <commctrl.h>
#include <shobjidl.h>

namespace kelvora::host::win32 {

namespace {

// Releases a COM interface pointer.
template <typename T>
struct ComPtr {
    // Owned: the destructor releases it once, and copying is deleted so that two holders can never
    // release the same reference.
    T* pointer{nullptr};
    ComPtr() = default;
    ComPtr(const ComPtr&) = delete;
    ComPtr& operator=(const ComPtr&) = delete;
    ~ComPtr() {
        if (pointer) pointer->Release();
    }
    // Hands the raw slot to a COM call that stores a new reference in it. A pointer already held
    // is not released first, so use it on an empty holder.
    T** out() { return &pointer; }
    T* operator->() const { return pointer; }
    explicit operator bool() const { return pointer != nullptr; }
};

using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);

// The task dialog lives in version 6 of the common controls, which the
// executable's manifest selects; without it the plain message box serves.
TaskDialogIndirectFunction task_dialog_function() {
    // A copy already loaded in the process is preferred. It is not unloaded afterwards, so the
    // returned function pointer stays valid.
    HMODULE controls = GetModuleHandleW(L"comctl32.dll");
    if (!controls) controls = LoadLibraryW(L"comctl32.dll");
    if (!controls) return nullptr;
    return reinterpret_cast<TaskDialogIndirectFunction>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
}

// Kept clear of the small system ids such as IDOK (1) and IDCANCEL (2): a cancelled task dialog
// reports IDCANCEL, which must match neither button.
constexpr int first_button_id = 100;
constexpr int second_button_id = 101;

}  // namespace

updater::MessageBoxAnswer Win32Platform::show_message_box(const updater::MessageBoxRequest& request) {
    std::wstring title = widen(request.title), text = widen(request.text);
    std::wstring first = widen(request.first_button), second = widen(request.second_button);

    if (auto task_dialog = task_dialog_function()) {
        TASKDIALOG_BUTTON buttons[2] = {{first_button_id, first.c_str()}, {second_button_id, second.c_str()}};
        TASKDIALOGCONFIG config{};
        config.cbSize = sizeof config;
        config.hwndParent = m_window;
        config.hInstance = m_instance;
        // Escape and the close box answer "closed".
        config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
        config.pszWindowTitle = title.c_str();
        config.pszMainIcon = TD_INFORMATION_ICON;
        config.pszContent = text.c_str();
        // The array always has two entries, but an empty second label makes the dialog read just
        // the first.
        config.cButtons = request.second_button.empty() ? 1 : 2;
        config.pButtons = buttons;
        config.nDefaultButton = first_button_id;
        int pressed = 0;
        // A failed call falls through to the plain box, so the question is still asked.
        if (SUCCEEDED(task_dialog(&config, &pressed, nullptr, nullptr))) {
            if (pressed == first_button_id) return updater::MessageBoxAnswer::First;
            if (pressed == second_button_id) return updater::MessageBoxAnswer::Second;
            return updater::MessageBoxAnswer::Closed;
        }
    }

    // The plain box cannot name its buttons: OK and Cancel stand for them.
    UINT type = MB_ICONINFORMATION | (request.second_button.empty() ? MB_OK : MB_OKCANCEL);
    if (!m_window) type |= MB_SETFOREGROUND;
    int pressed = MessageBoxW(m_window, text.c_str(), title.c_str(), type);
    if (pressed == IDOK) return updater::MessageBoxAnswer::First;
    // With two buttons, Escape and the close box also yield IDCANCEL, so here they count as the
    // second button, while the task dialog answers Closed.
    if (pressed == IDCANCEL && !request.second_button.empty()) return updater::MessageBoxAnswer::Second;
    return updater::MessageBoxAnswer::Closed;
}

SaveDialogAnswer Win32Platform::show_save_dialog(const SaveDialogRequest& request) {
    SaveDialogAnswer answer;
    ComPtr<IFileSaveDialog> dialog;
    HRESULT result = CoCreateInstance(CLSID_FileSaveDialog, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IFileSaveDialog, reinterpret_cast<void**>(dialog.out()));
    if (FAILED(result)) {
        answer.kind = SaveDialogAnswer::Kind::NotAPath;
        answer.error = "Kaydetme penceresi açılamadı: " + system_message(static_cast<DWORD>(result));
        return answer;
    }
    // No title or file types of our own; the system asks before replacing.
    FILEOPENDIALOGOPTIONS options = 0;
    // The dialog's default options are read first and extended, since SetOptions replaces the
    // whole set.
    dialog->GetOptions(&options);
    dialog->SetOptions(options | FOS_OVERWRITEPROMPT | FOS_NOCHANGEDIR | FOS_PATHMUSTEXIST);
    std::wstring name = widen(request.suggested_name);
    dialog->SetFileName(name.c_str());
    if (request.start_folder) {
        // A start folder that cannot be resolved is skipped, and the dialog opens in a place of
        // its own choosing.
        ComPtr<IShellItem> folder;
        if (SUCCEEDED(SHCreateItemFromParsingName(request.start_folder->c_str(), nullptr, IID_IShellItem,
                                                  reinterpret_cast<void**>(folder.out()))))
            dialog->SetFolder(folder.pointer);
    }

    result = dialog->Show(m_window);
    // Cancelling arrives as a failure code, so it must be sorted out before the general failure
    // check below.
    if (result == HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
        answer.kind = SaveDialogAnswer::Kind::Cancelled;
        return answer;
    }
    ComPtr<IShellItem> chosen;
    if (SUCCEEDED(result)) result = dialog->GetResult(chosen.out());
    PWSTR path = nullptr;
    // Items without a file system path, such as some virtual folders, fail here and end as
    // NotAPath.
    if (SUCCEEDED(result)) result = chosen->GetDisplayName(SIGDN_FILESYSPATH, &path);
    if (FAILED(result) || !path) {
        answer.kind = SaveDialogAnswer::Kind::NotAPath;
        answer.error = "Seçilen konum bir dosya yolu değil: " + system_message(static_cast<DWORD>(result));
        return answer;
    }
    answer.kind = SaveDialogAnswer::Kind::Chosen;
    answer.path = std::filesystem::path(path);
    // The shell allocated the string, and the path object above has its own copy by now.
    CoTaskMemFree(path);
    return answer;
}

}  // namespace kelvora::host::win32
