// The page's view on WebView2, written against the documented COM interfaces
// of the WebView2 SDK (WebView2.h) without the SDK's WRL helpers, which
// mingw-w64 lacks. The page's own origin (kelvora://app) and the command
// bridge (ipc://localhost) are custom schemes answered in
// WebResourceRequested, as the GTK backend answers them with URI schemes.

#include "win32_platform.h"

#include "app_config.h"
#include "open_url.h"

#include <WebView2.h>
#include <shlobj.h>
#include <shlwapi.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <iterator>
#include <utility>

namespace kelvora::host::win32 {

namespace {

// WebView2Loader.dll, loaded from the executable's own folder (it ships
// beside kelvora.exe): the SDK's static loader is a Visual C++ library that
// mingw-w64 cannot link.
struct Loader {
    using Create = HRESULT(STDAPICALLTYPE*)(PCWSTR, PCWSTR, ICoreWebView2EnvironmentOptions*,
                                            ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*);
    using Version = HRESULT(STDAPICALLTYPE*)(PCWSTR, LPWSTR*);
    // Both stay null until load_loader() resolves them, and it returns a Loader only when neither
    // is null.
    Create create{nullptr};
    Version version{nullptr};
};

// Finds the library beside the executable and resolves the two functions start() needs. The module
// is not freed on success, since the returned pointers lead into it.
Result<Loader> load_loader() {
    std::wstring executable(MAX_PATH, L'\0');
    DWORD length = GetModuleFileNameW(nullptr, executable.data(), static_cast<DWORD>(executable.size()));
    executable.resize(length);
    auto path = std::filesystem::path(executable).parent_path() / L"WebView2Loader.dll";
    // A full path with this flag also makes the library's own dependencies be looked up beside it
    // first.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module)
        return Error{"webview", "WebView2Loader.dll yüklenemedi (" + narrow(path.wstring()) +
                                    "): " + system_message(GetLastError()) + ". Kelvora'yı yeniden kurun."};
    Loader loader;
    loader.create = reinterpret_cast<Loader::Create>(
        reinterpret_cast<void*>(GetProcAddress(module, "CreateCoreWebView2EnvironmentWithOptions")));
    loader.version = reinterpret_cast<Loader::Version>(
        reinterpret_cast<void*>(GetProcAddress(module, "GetAvailableCoreWebView2BrowserVersionString")));
    if (!loader.create || !loader.version)
        return Error{"webview", "WebView2Loader.dll beklenen işlevleri içermiyor. Kelvora'yı yeniden kurun."};
    return loader;
}

// The runtime that brought custom schemes to the environment options.
constexpr wchar_t target_runtime_version[] = L"110.0.1587.40";
// Recognises bridge requests in answer() and is cut off their addresses in answer_command(). The
// scheme registration in start() and the request filter in configure() spell the same origin as
// wide literals, so a change must cover all three.
constexpr std::string_view bridge_origin = "ipc://localhost";

// Holds one reference of a COM interface.
template <typename T>
class Ref {
public:
    Ref() = default;
    // Takes over a reference the caller already owns, such as the one a new object starts with,
    // and adds none. For a borrowed pointer use share().
    explicit Ref(T* adopted) : m_pointer(adopted) {}
    Ref(const Ref& other) : m_pointer(other.m_pointer) {
        if (m_pointer) m_pointer->AddRef();
    }
    // The parameter is a copy, so swapping hands the old pointer to it and the old reference is
    // released when it goes out of scope. Assigning an object to itself works for the same reason.
    Ref& operator=(Ref other) {
        std::swap(m_pointer, other.m_pointer);
        return *this;
    }
    ~Ref() {
        if (m_pointer) m_pointer->Release();
    }
    // Adds a reference to a pointer someone else owns, such as the arguments of an event handler,
    // so that it can be kept after the call returns.
    static Ref share(T* pointer) {
        if (pointer) pointer->AddRef();
        return Ref(pointer);
    }
    // Drops what is held and then hands out the empty slot. It fits calls that store a new
    // reference; a borrowed pointer stored there would be released once too often.
    T** out() {
        *this = Ref();
        return &m_pointer;
    }
    T* get() const { return m_pointer; }
    T* operator->() const { return m_pointer; }
    explicit operator bool() const { return m_pointer != nullptr; }

private:
    T* m_pointer{nullptr};
};

// Copies a text into memory the receiver frees with CoTaskMemFree, as COM requires of returned
// strings. One extra unit holds the terminator, so an empty text still gets a valid string. Null
// means out of memory.
LPWSTR co_string(std::wstring_view text) {
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((text.size() + 1) * sizeof(wchar_t)));
    if (!copy) return nullptr;
    std::copy(text.begin(), text.end(), copy);
    copy[text.size()] = L'\0';
    return copy;
}

// Takes a string the view allocated and frees it.
std::string take(LPWSTR text) {
    // Null becomes an empty string, so a getter that failed and left its pointer null needs no
    // separate check here.
    std::string value = text ? narrow(text) : std::string();
    CoTaskMemFree(text);
    return value;
}

// Reference counting shared by the small COM objects below.
template <typename Self, typename... Interfaces>
class ComObject : public Interfaces... {
public:
    // Release() deletes through this class, so the destructor is virtual to destroy the derived
    // object's members too.
    virtual ~ComObject() = default;
    // The derived class's find() decides which interfaces exist and returns the pointer already
    // adjusted to the right base. A pointer handed out carries its own reference, which the
    // receiver must release.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        *out = static_cast<Self*>(this)->find(iid);
        if (!*out) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++m_references; }
    ULONG STDMETHODCALLTYPE Release() override {
        // The new count is kept in a local because the member no longer exists after the delete.
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

private:
    // Starts at 1 for the creator, whose Ref adopts it. A handler goes to 2 when the view adds its
    // reference, back to 1 when the temporary Ref ends, and is deleted when the view lets go.
    std::atomic<ULONG> m_references{1};
};

// One callback interface answered by a function.
template <typename Interface, const IID* Iid, typename... Args>
class Callback final : public ComObject<Callback<Interface, Iid, Args...>, Interface> {
public:
    // The function is kept as long as the object lives, so whatever it captures by pointer or
    // reference must remain valid until the view drops the handler.
    explicit Callback(std::function<HRESULT(Args...)> function) : m_function(std::move(function)) {}
    // Answers to IUnknown and to the one interface given as template argument; QueryInterface
    // refuses the rest.
    void* find(REFIID iid) {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, *Iid)) return static_cast<Interface*>(this);
        return nullptr;
    }
    // Called by WebView2 with borrowed arguments. A function that needs one after returning has to
    // take its own reference.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) override { return m_function(args...); }

private:
    std::function<HRESULT(Args...)> m_function;
};

using EnvironmentCreated = Callback<ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler,
                                    &IID_ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler, HRESULT,
                                    ICoreWebView2Environment*>;
using ControllerCreated = Callback<ICoreWebView2CreateCoreWebView2ControllerCompletedHandler,
                                   &IID_ICoreWebView2CreateCoreWebView2ControllerCompletedHandler, HRESULT,
                                   ICoreWebView2Controller*>;
using ResourceRequested = Callback<ICoreWebView2WebResourceRequestedEventHandler,
                                   &IID_ICoreWebView2WebResourceRequestedEventHandler, ICoreWebView2*,
                                   ICoreWebView2WebResourceRequestedEventArgs*>;
using NavigationStarting =
    Callback<ICoreWebView2NavigationStartingEventHandler, &IID_ICoreWebView2NavigationStartingEventHandler,
             ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs*>;
using NewWindowRequested =
    Callback<ICoreWebView2NewWindowRequestedEventHandler, &IID_ICoreWebView2NewWindowRequestedEventHandler,
             ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs*>;
using ProcessFailed =
    Callback<ICoreWebView2ProcessFailedEventHandler, &IID_ICoreWebView2ProcessFailedEventHandler,
             ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs*>;
using CertificateError = Callback<ICoreWebView2ServerCertificateErrorDetectedEventHandler,
                                  &IID_ICoreWebView2ServerCertificateErrorDetectedEventHandler,
                                  ICoreWebView2*, ICoreWebView2ServerCertificateErrorDetectedEventArgs*>;
using CloseRequested =
    Callback<ICoreWebView2WindowCloseRequestedEventHandler,
             &IID_ICoreWebView2WindowCloseRequestedEventHandler, ICoreWebView2*, IUnknown*>;

// Creates a COM object and adopts its first reference. Where the result is a temporary used
// through get(), it lives until the end of the full expression, by which time the callee has added
// a reference if it keeps the object.
template <typename Made, typename Function>
Ref<Made> make(Function function) {
    return Ref<Made>(new Made(std::move(function)));
}

// Describes one custom scheme to WebView2. The environment reads it through the getters while it
// is being created; start() makes one for the page and one for the command bridge.
class SchemeRegistration final : public ComObject<SchemeRegistration, ICoreWebView2CustomSchemeRegistration> {
public:
    // The allowed origins are those whose pages may send requests to this scheme.
    SchemeRegistration(std::wstring scheme, std::vector<std::wstring> allowed_origins)
        : m_scheme(std::move(scheme)), m_allowed(std::move(allowed_origins)) {}
    void* find(REFIID iid) {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2CustomSchemeRegistration))
            return static_cast<ICoreWebView2CustomSchemeRegistration*>(this);
        return nullptr;
    }
    HRESULT STDMETHODCALLTYPE get_SchemeName(LPWSTR* value) override {
        *value = co_string(m_scheme);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE get_TreatAsSecure(BOOL* value) override {
        *value = m_secure;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_TreatAsSecure(BOOL value) override {
        m_secure = value;
        return S_OK;
    }
    // Returns an array and strings that the caller frees. The count grows as the entries are
    // filled in, and the extra slot keeps the allocation above zero bytes when the list is empty.
    HRESULT STDMETHODCALLTYPE GetAllowedOrigins(UINT32* count, LPWSTR** origins) override {
        *count = 0;
        *origins = static_cast<LPWSTR*>(CoTaskMemAlloc(sizeof(LPWSTR) * (m_allowed.size() + 1)));
        if (!*origins) return E_OUTOFMEMORY;
        for (const auto& origin : m_allowed) (*origins)[(*count)++] = co_string(origin);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetAllowedOrigins(UINT32 count, LPCWSTR* origins) override {
        m_allowed.assign(origins, origins + count);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_HasAuthorityComponent(BOOL* value) override {
        *value = m_authority;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_HasAuthorityComponent(BOOL value) override {
        m_authority = value;
        return S_OK;
    }

private:
    std::wstring m_scheme;
    std::vector<std::wstring> m_allowed;
    // Like https: a secure context with a host part (kelvora://app).
    BOOL m_secure{TRUE};
    // With a host part, addresses of the scheme have an origin made of scheme and host, which is
    // what the origin comparisons in this view rely on.
    BOOL m_authority{TRUE};
};

// The settings WebView2 reads while it creates the environment. It offers two interfaces: the
// basic options, and the fourth revision, through which the custom schemes are passed.
class EnvironmentOptions final : public ComObject<EnvironmentOptions, ICoreWebView2EnvironmentOptions,
                                                  ICoreWebView2EnvironmentOptions4> {
public:
    EnvironmentOptions(std::wstring arguments,
                       std::vector<Ref<ICoreWebView2CustomSchemeRegistration>> schemes)
        : m_arguments(std::move(arguments)), m_schemes(std::move(schemes)) {}
    // Both bases derive from IUnknown, so a question for IUnknown must always be answered through
    // the same one: COM compares those pointers to tell whether two interfaces belong to one
    // object.
    void* find(REFIID iid) {
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions))
            return static_cast<ICoreWebView2EnvironmentOptions*>(this);
        if (IsEqualIID(iid, IID_ICoreWebView2EnvironmentOptions4))
            return static_cast<ICoreWebView2EnvironmentOptions4*>(this);
        return nullptr;
    }
    HRESULT STDMETHODCALLTYPE get_AdditionalBrowserArguments(LPWSTR* value) override {
        return give(m_arguments, value);
    }
    HRESULT STDMETHODCALLTYPE put_AdditionalBrowserArguments(LPCWSTR value) override {
        return keep(m_arguments, value);
    }
    HRESULT STDMETHODCALLTYPE get_Language(LPWSTR* value) override { return give(m_language, value); }
    HRESULT STDMETHODCALLTYPE put_Language(LPCWSTR value) override { return keep(m_language, value); }
    HRESULT STDMETHODCALLTYPE get_TargetCompatibleBrowserVersion(LPWSTR* value) override {
        return give(m_target, value);
    }
    HRESULT STDMETHODCALLTYPE put_TargetCompatibleBrowserVersion(LPCWSTR value) override {
        return keep(m_target, value);
    }
    HRESULT STDMETHODCALLTYPE get_AllowSingleSignOnUsingOSPrimaryAccount(BOOL* value) override {
        *value = FALSE;
        return S_OK;
    }
    // The value is accepted and dropped; the getter above reports FALSE whatever was set.
    HRESULT STDMETHODCALLTYPE put_AllowSingleSignOnUsingOSPrimaryAccount(BOOL) override { return S_OK; }
    // Hands out the registrations in an array the caller frees, with a spare slot so that an empty
    // list still allocates.
    HRESULT STDMETHODCALLTYPE GetCustomSchemeRegistrations(
        UINT32* count, ICoreWebView2CustomSchemeRegistration*** registrations) override {
        *count = 0;
        *registrations = static_cast<ICoreWebView2CustomSchemeRegistration**>(
            CoTaskMemAlloc(sizeof(ICoreWebView2CustomSchemeRegistration*) * (m_schemes.size() + 1)));
        if (!*registrations) return E_OUTOFMEMORY;
        for (const auto& scheme : m_schemes) {
            // The receiver releases the pointers it gets. Without this extra reference it would
            // release the ones held in m_schemes, leaving them dangling.
            scheme->AddRef();
            (*registrations)[(*count)++] = scheme.get();
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetCustomSchemeRegistrations(
        UINT32 count, ICoreWebView2CustomSchemeRegistration** registrations) override {
        m_schemes.clear();
        // The caller keeps its own references to the array's entries, so each stored one is added
        // with share().
        for (UINT32 i = 0; i < count; ++i)
            m_schemes.push_back(Ref<ICoreWebView2CustomSchemeRegistration>::share(registrations[i]));
        return S_OK;
    }

private:
    // Returns a fresh copy, since the receiver frees the string it gets.
    static HRESULT give(const std::wstring& text, LPWSTR* value) {
        *value = co_string(text);
        return *value ? S_OK : E_OUTOFMEMORY;
    }
    // Null is stored as an empty text, because a wide string cannot be built from a null pointer.
    static HRESULT keep(std::wstring& text, LPCWSTR value) {
        text = value ? value : L"";
        return S_OK;
    }
    std::wstring m_arguments;
    // The language of the browser's own interface, such as menus and dialogs, and the default
    // language it sends with requests.
    std::wstring m_language{L"tr-TR"};
    std::wstring m_target{target_runtime_version};
    std::vector<Ref<ICoreWebView2CustomSchemeRegistration>> m_schemes;
};

// Lowers the ASCII letters alone, whatever the locale; other bytes, including those of UTF-8
// sequences, stay as they are. Methods and header names are compared in this form.
std::string lower(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The request path of `uri` under `origin`, without query and fragment.
std::string path_under(std::string_view uri, std::string_view origin) {
    std::string_view rest = uri.substr(origin.size());
    return std::string(rest.substr(0, rest.find_first_of("?#")));
}

// The certificates of a PEM text, each as its Base64 text without line breaks.
std::vector<std::string> pem_certificates_of_text(const std::string& text) {
    std::vector<std::string> found;
    constexpr std::string_view begin = "-----BEGIN CERTIFICATE-----", end = "-----END CERTIFICATE-----";
    // Text outside the markers is skipped, so a file may hold several certificates with notes
    // between them.
    for (std::size_t at = text.find(begin); at != std::string::npos; at = text.find(begin, at)) {
        std::size_t stop = text.find(end, at);
        // A block without an end marker stops the search; the blocks found before it are kept.
        if (stop == std::string::npos) break;
        std::string body;
        // Line lengths and line endings differ between PEM writers. With the white space gone,
        // equal certificates become equal strings and can be compared directly.
        for (char c : text.substr(at + begin.size(), stop - at - begin.size()))
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t') body += c;
        found.push_back(body);
        // The next search starts at the end marker, which does not contain the begin marker, so no
        // block is found twice.
        at = stop;
    }
    return found;
}

// Collects the certificates of several files into one list. A file that cannot be opened reads as
// empty text and adds nothing, without an error.
std::vector<std::string> pem_certificates(const std::vector<std::filesystem::path>& files) {
    std::vector<std::string> found;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto& pem : pem_certificates_of_text(text)) found.push_back(std::move(pem));
    }
    return found;
}

bool is_local_https(std::string_view uri) {
    for (std::string_view host : {"https://127.0.0.1", "https://localhost"}) {
        // Both prefixes are 17 characters long, and the character after them decides. A colon, a
        // slash or the end of the address means the host is complete, while a name such as
        // localhost.example has a dot there and is refused.
        if (uri.substr(0, host.size()) != host) continue;
        if (uri.size() == host.size() || uri[host.size()] == ':' || uri[host.size()] == '/') return true;
    }
    return false;
}

// Brings up the page in steps that WebView2 finishes later: start() asks for the environment,
// on_environment() for the controller, and on_controller() sets up the view and loads the first
// page. Until those callbacks arrive the COM members are empty, so the public methods test them
// first. The completion handlers capture this object, so it must stay at its address.
class WebView2View final : public Webview {
public:
    WebView2View(Win32Platform& platform, HWND window, WebviewSettings settings, PageHandlers& handlers)
        : m_platform(platform), m_window(window), m_settings(std::move(settings)), m_handlers(handlers) {}

    Result<void> start();
    void resize(const RECT& client) override {
        m_bounds = client;
        // A resize that comes before the controller exists is not lost, because on_controller()
        // reads the window's current size itself.
        if (m_controller) m_controller->put_Bounds(client);
    }
    void focus() override {
        // Focus on the host window does not pass to the page by itself; the controller has to move
        // it. Before the controller exists this does nothing.
        if (m_controller) m_controller->MoveFocus(COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
    }
    Result<void> print() override {
        if (!m_view) return Error{"print", "Sayfa henüz yüklenmedi"};
        // Printing goes through the page's own print function. No completion handler is given, so
        // success means the script was handed over, not that anything was printed.
        HRESULT result = m_view->ExecuteScript(L"window.print()", nullptr);
        if (FAILED(result))
            return Error{"print", "Yazdırılamadı: " + system_message(static_cast<DWORD>(result))};
        return {};
    }

private:
    HRESULT on_environment(HRESULT result, ICoreWebView2Environment* environment);
    HRESULT on_controller(HRESULT result, ICoreWebView2Controller* controller);
    void configure();
    void trust_local_certificates();
    void answer(ICoreWebView2WebResourceRequestedEventArgs* args);
    void answer_command(const Ref<ICoreWebView2WebResourceRequestedEventArgs>& args,
                        const Ref<ICoreWebView2WebResourceRequest>& request, const std::string& uri);
    Ref<ICoreWebView2WebResourceResponse> response(
        int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body);
    // Reports failures that occur after start() has returned, when no caller is left to receive a
    // Result.
    void fail(const std::string& what, HRESULT result) {
        m_platform.fail_start(what + ": " + system_message(static_cast<DWORD>(result)));
    }

    // The platform and the handlers are held by reference and must outlive the view; the settings
    // are its own copy.
    Win32Platform& m_platform;
    HWND m_window;
    WebviewSettings m_settings;
    PageHandlers& m_handlers;
    RECT m_bounds{};
    // Kept after startup because response() needs it to create each answer.
    Ref<ICoreWebView2Environment> m_environment;
    Ref<ICoreWebView2Controller> m_controller;
    Ref<ICoreWebView2> m_view;
};

Result<void> WebView2View::start() {
    auto loader = load_loader();
    if (!loader) return loader.error();
    LPWSTR version = nullptr;
    // Asking for the version first separates a missing runtime, which has its own message, from
    // other failures. The null folder means the runtime installed on the system is used, and
    // creation below passes the same.
    HRESULT found = loader.value().version(nullptr, &version);
    std::string installed = take(version);
    if (FAILED(found) || installed.empty()) return Error{"webview", std::string(missing_webview_runtime)};

    // The per-user profile: %LOCALAPPDATA%\<identifier>, kept between runs.
    PWSTR local = nullptr;
    if (FAILED(SHGetKnownFolderPath(FOLDERID_LocalAppData, KF_FLAG_CREATE, nullptr, &local)) || !local) {
        // The string has to be freed after a failure as well, and null is accepted.
        CoTaskMemFree(local);
        return Error{"webview", "kullanıcı veri klasörü bulunamadı"};
    }
    std::wstring profile = (std::filesystem::path(local) / widen(m_settings.data_folder_name)).wstring();
    CoTaskMemFree(local);

    // Both schemes accept requests from the page's origin alone. In development that is the
    // server's origin, so its page can reach the bridge too.
    std::vector<std::wstring> allowed{widen(m_settings.page_origin)};
    std::vector<Ref<ICoreWebView2CustomSchemeRegistration>> schemes{
        Ref<ICoreWebView2CustomSchemeRegistration>(
            new SchemeRegistration(widen(config::page_scheme), allowed)),
        Ref<ICoreWebView2CustomSchemeRegistration>(new SchemeRegistration(L"ipc", allowed))};
    // The scheme references move into the options object, which WebView2 reads through its
    // interfaces while creating the environment.
    Ref<EnvironmentOptions> options(
        new EnvironmentOptions(widen(config::webview2_browser_arguments), std::move(schemes)));
    auto created = make<EnvironmentCreated>([this](HRESULT result, ICoreWebView2Environment* environment) {
        return on_environment(result, environment);
    });
    // Success here means that creation has begun. Its outcome arrives in on_environment() once the
    // thread handles messages again, so start() can succeed and the view still fail later.
    HRESULT result =
        loader.value().create(nullptr, profile.c_str(),
                              static_cast<ICoreWebView2EnvironmentOptions*>(options.get()), created.get());
    if (FAILED(result))
        return Error{"webview",
                     "WebView2 ortamı oluşturulamadı: " + system_message(static_cast<DWORD>(result))};
    return {};
}

HRESULT WebView2View::on_environment(HRESULT result, ICoreWebView2Environment* environment) {
    if (FAILED(result) || !environment) {
        // A success code with a null pointer is reported as E_FAIL, since the message would
        // otherwise describe a success.
        fail("WebView2 ortamı oluşturulamadı", FAILED(result) ? result : E_FAIL);
        return S_OK;
    }
    // The argument is borrowed for the duration of the call, so a reference is added to keep it.
    m_environment = Ref<ICoreWebView2Environment>::share(environment);
    auto created =
        make<ControllerCreated>([this](HRESULT created_result, ICoreWebView2Controller* controller) {
            return on_controller(created_result, controller);
        });
    HRESULT started = m_environment->CreateCoreWebView2Controller(m_window, created.get());
    if (FAILED(started)) fail("Web görünümü oluşturulamadı", started);
    // Returned after failures as well, because fail() has already reported them.
    return S_OK;
}

HRESULT WebView2View::on_controller(HRESULT result, ICoreWebView2Controller* controller) {
    if (FAILED(result) || !controller) {
        fail("Web görünümü oluşturulamadı", FAILED(result) ? result : E_FAIL);
        return S_OK;
    }
    m_controller = Ref<ICoreWebView2Controller>::share(controller);
    HRESULT got = m_controller->get_CoreWebView2(m_view.out());
    if (FAILED(got) || !m_view) {
        fail("Web görünümü alınamadı", FAILED(got) ? got : E_FAIL);
        return S_OK;
    }
    // Scripts, filters and handlers must be in place before Navigate. Added later, they would miss
    // the first document, and its address on the page's scheme would have nothing to answer it.
    configure();
    trust_local_certificates();
    RECT client{};
    // The controller starts without usable bounds, so it is given the window's client area before
    // it is shown.
    GetClientRect(m_window, &client);
    resize(client);
    m_controller->put_IsVisible(TRUE);
    std::wstring start = widen(m_settings.start_url);
    HRESULT navigated = m_view->Navigate(start.c_str());
    // This catches an address that is refused at once. Errors during loading are not reported
    // through this result.
    if (FAILED(navigated)) fail("Başlangıç sayfası açılamadı", navigated);
    return S_OK;
}

void WebView2View::configure() {
    // A document policy in the settings marks the development run; this one flag decides whether
    // the developer tools are available.
    bool development = m_settings.document_policy.has_value();
    Ref<ICoreWebView2Settings> settings;
    if (SUCCEEDED(m_view->get_Settings(settings.out())) && settings) {
        settings->put_AreDevToolsEnabled(development ? TRUE : FALSE);
        settings->put_IsStatusBarEnabled(FALSE);
        // Host objects and web messages are both off. The page's commands arrive as requests to
        // the bridge origin and are handled in answer_command().
        settings->put_AreHostObjectsAllowed(FALSE);
        settings->put_IsWebMessageEnabled(FALSE);
        settings->put_IsZoomControlEnabled(TRUE);
    }

    std::wstring bridge = widen(m_settings.bridge_script);
    // Registered scripts run in each new document before the page's own, so the bridge is there
    // when the page starts, also after a reload.
    m_view->AddScriptToExecuteOnDocumentCreated(bridge.c_str(), nullptr);
    if (m_settings.document_policy) {
        // The development server sends no policy header; a meta element placed
        // before any of its scripts applies the same rules.
        std::string script =
            "(() => { const meta = document.createElement('meta'); meta.httpEquiv = "
            "'Content-Security-Policy'; meta.content = " +
            nlohmann::json(*m_settings.document_policy).dump() +
            "; (document.head || document.documentElement).prepend(meta); })();";
        // The policy was written as a JSON string, which is also a JavaScript string literal.
        // Quotes and backslashes inside it are escaped and cannot end the literal early.
        m_view->AddScriptToExecuteOnDocumentCreated(widen(script).c_str(), nullptr);
    }

    // The embedded page's own scheme is answered here; the development
    // server answers its own origin.
    if (m_settings.page_origin.rfind(std::string(config::page_scheme) + "://", 0) == 0) {
        std::wstring own = widen(m_settings.page_origin) + L"/*";
        m_view->AddWebResourceRequestedFilter(own.c_str(), COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    }
    // Added in both modes, since the bridge has no server behind it. Without a matching filter the
    // event below is not raised for a request.
    m_view->AddWebResourceRequestedFilter(L"ipc://localhost/*", COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    // The registration tokens are not kept, because the handlers stay for as long as the view
    // does.
    EventRegistrationToken token{};
    m_view->add_WebResourceRequested(
        make<ResourceRequested>([this](ICoreWebView2*, ICoreWebView2WebResourceRequestedEventArgs* args) {
            answer(args);
            return S_OK;
        }).get(),
        &token);

    // The main frame shows nothing but the page's own origin; a link the
    // user follows elsewhere goes to the system's opener.
    m_view->add_NavigationStarting(
        make<NavigationStarting>([this](ICoreWebView2*, ICoreWebView2NavigationStartingEventArgs* args) {
            LPWSTR raw = nullptr;
            args->get_Uri(&raw);
            std::string uri = take(raw);
            // Returning without a change lets the navigation go on, which covers the first page,
            // reloads and links within the page's origin.
            if (is_address_of_origin(uri, m_settings.page_origin)) return S_OK;
            args->put_Cancel(TRUE);
            // Starts as FALSE, so a failed query counts as a navigation the user did not start.
            // Such a navigation is cancelled and nothing is opened in its place.
            BOOL by_user = FALSE;
            args->get_IsUserInitiated(&by_user);
            if (by_user && is_openable_url(uri))
                m_platform.post_to_main(
                    [this, uri] { m_platform.open_external(uri).ignore_error_because_caller_reports_it(); });
            return S_OK;
        }).get(),
        &token);
    // No second window: a request for one goes to the opener.
    m_view->add_NewWindowRequested(
        make<NewWindowRequested>([this](ICoreWebView2*, ICoreWebView2NewWindowRequestedEventArgs* args) {
            // Marking the request as handled without supplying a window stops WebView2 from
            // opening one of its own, whether or not the address can go to the opener.
            args->put_Handled(TRUE);
            LPWSTR raw = nullptr;
            args->get_Uri(&raw);
            std::string uri = take(raw);
            // The address is copied into the task, which runs later from the platform's queue,
            // outside this event.
            if (is_openable_url(uri))
                m_platform.post_to_main(
                    [this, uri] { m_platform.open_external(uri).ignore_error_because_caller_reports_it(); });
            return S_OK;
        }).get(),
        &token);
    // Raised when the page's script closes its window. Quitting is posted because it may tear down
    // the view, which must not happen inside one of the view's own events.
    m_view->add_WindowCloseRequested(make<CloseRequested>([this](ICoreWebView2*, IUnknown*) {
                                         m_platform.post_to_main([this] { m_platform.quit(); });
                                         return S_OK;
                                     }).get(),
                                     &token);
    // The page keeps nothing the host must save: a lost renderer is replaced
    // by loading the page again; a lost browser process ends the start.
    m_view->add_ProcessFailed(
        make<ProcessFailed>([this](ICoreWebView2*, ICoreWebView2ProcessFailedEventArgs* args) {
            COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
            args->get_ProcessFailedKind(&kind);
            // Without its browser process the view's objects are no longer usable, so a reload
            // cannot help and the failure is reported instead.
            if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_BROWSER_PROCESS_EXITED) {
                m_platform.post_to_main([this] { m_platform.fail_start("web görünümü işlemi kapandı"); });
            } else if (kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_EXITED ||
                       kind == COREWEBVIEW2_PROCESS_FAILED_KIND_RENDER_PROCESS_UNRESPONSIVE) {
                std::fputs("Kelvora: web işlemi yeniden başlatılıyor\n", stderr);
                // The controller and the view survive the loss of a renderer, and so do the
                // registered scripts and handlers, so reloading is enough. Other kinds of process
                // failure are left to WebView2.
                m_view->Reload();
            }
            return S_OK;
        }).get(),
        &token);
}

// The local run profile: the given certificates are trusted for 127.0.0.1
// and localhost only, compared with the certificate the server presents.
void WebView2View::trust_local_certificates() {
    // Without configured certificates no handler is added, and certificate errors keep the
    // browser's usual treatment.
    if (m_settings.local_certificates.empty()) return;
    // Read once and shared with the handler, which keeps the list alive after this function
    // returns.
    auto trusted =
        std::make_shared<std::vector<std::string>>(pem_certificates(m_settings.local_certificates));
    Ref<ICoreWebView2_14> view;
    // The certificate event came with this later interface. A runtime that lacks it refuses the
    // query; the view then goes on without the local certificates after a note on stderr.
    if (FAILED(m_view->QueryInterface(IID_ICoreWebView2_14, reinterpret_cast<void**>(view.out()))) || !view) {
        std::fputs("Kelvora: bu WebView2 sürümü yerel sertifikaya güvenemiyor\n", stderr);
        return;
    }
    EventRegistrationToken token{};
    view->add_ServerCertificateErrorDetected(
        make<CertificateError>([trusted](ICoreWebView2*,
                                         ICoreWebView2ServerCertificateErrorDetectedEventArgs* args) {
            LPWSTR raw_uri = nullptr;
            args->get_RequestUri(&raw_uri);
            // Leaving the action unset keeps the default, so errors of other hosts are treated as
            // if this handler did not exist.
            if (!is_local_https(take(raw_uri))) return S_OK;
            Ref<ICoreWebView2Certificate> certificate;
            LPWSTR raw_pem = nullptr;
            if (FAILED(args->get_ServerCertificate(certificate.out())) || !certificate ||
                FAILED(certificate->ToPemEncoding(&raw_pem)))
                return S_OK;
            // The presented certificate goes through the same parser as the configured files, so
            // both sides have the same form and plain equality decides.
            std::vector<std::string> presented = pem_certificates_of_text(take(raw_pem));
            for (const auto& pem : presented)
                if (std::find(trusted->begin(), trusted->end(), pem) != trusted->end())
                    args->put_Action(COREWEBVIEW2_SERVER_CERTIFICATE_ERROR_ACTION_ALWAYS_ALLOW);
            return S_OK;
        }).get(),
        &token);
}

// Builds a response from a status, header pairs and a body. The result is empty when WebView2
// could not create one, which is why the callers test it before putting it.
Ref<ICoreWebView2WebResourceResponse> WebView2View::response(
    int status, const std::vector<std::pair<std::string, std::string>>& headers, const std::string& body) {
    // The stream gets its own copy of the bytes, so the body may go away after the call. Ref
    // adopts the stream's first reference.
    Ref<IStream> content(
        SHCreateMemStream(reinterpret_cast<const BYTE*>(body.data()), static_cast<UINT>(body.size())));
    std::string header_lines;
    // WebView2 takes the headers as one text with a line per header: the pair Vary and Origin
    // becomes "Vary: Origin" followed by a line break.
    for (const auto& [name, value] : headers) header_lines += name + ": " + value + "\r\n";
    // The phrase goes with the number and does not change it: 200 and 204 give OK, and a status of
    // 300 or more other than 404 and 403 gives Bad Request.
    const wchar_t* reason = status < 300    ? L"OK"
                            : status == 404 ? L"Not Found"
                            : status == 403 ? L"Forbidden"
                                            : L"Bad Request";
    Ref<ICoreWebView2WebResourceResponse> made;
    m_environment->CreateWebResourceResponse(content.get(), status, reason, widen(header_lines).c_str(),
                                             made.out());
    return made;
}

// Routes one intercepted request. Bridge addresses go to answer_command(), which may finish later;
// the page's own addresses are answered from the assets before the event returns, so those need no
// deferral.
void WebView2View::answer(ICoreWebView2WebResourceRequestedEventArgs* raw_args) {
    // Takes its own reference because answer_command() stores copies that outlast the event.
    auto args = Ref<ICoreWebView2WebResourceRequestedEventArgs>::share(raw_args);
    Ref<ICoreWebView2WebResourceRequest> request;
    if (FAILED(args->get_Request(request.out())) || !request) return;
    LPWSTR raw_uri = nullptr;
    request->get_Uri(&raw_uri);
    std::string uri = take(raw_uri);

    if (is_address_of_origin(uri, bridge_origin)) {
        answer_command(args, request, uri);
        return;
    }
    // Without a response the request goes on as usual, so a request of another origin is left
    // untouched.
    if (!is_address_of_origin(uri, m_settings.page_origin)) return;  // the network answers it
    AssetResponse asset = m_handlers.serve_asset(path_under(uri, m_settings.page_origin));
    if (auto made = response(asset.status, asset.headers, asset.body)) args->put_Response(made.get());
}

// Turns a bridge request into a command and passes it on. The answer comes later through the
// finish function, and a deferral holds the browser's request open until then.
void WebView2View::answer_command(const Ref<ICoreWebView2WebResourceRequestedEventArgs>& args,
                                  const Ref<ICoreWebView2WebResourceRequest>& request,
                                  const std::string& uri) {
    // The page and the bridge have different origins, so the browser lets the page read an answer
    // only with these headers. Error answers carry them too, otherwise the page would not see
    // their text.
    std::vector<std::pair<std::string, std::string>> cors{
        {"Access-Control-Allow-Origin", m_settings.page_origin}, {"Vary", "Origin"}};
    LPWSTR raw_method = nullptr;
    request->get_Method(&raw_method);
    // The browser may ask for permission before the real request. That question is answered at
    // once with an empty 204 and never becomes a command.
    if (lower(take(raw_method)) == "options") {
        auto headers = cors;
        headers.emplace_back("Access-Control-Allow-Methods", "POST");
        headers.emplace_back("Access-Control-Allow-Headers", "*");
        if (auto made = response(204, headers, "")) args->put_Response(made.get());
        return;
    }

    IncomingCommand call;
    call.window_label = std::string(main_window_label);
    call.path = path_under(uri, bridge_origin);
    Ref<ICoreWebView2HttpRequestHeaders> headers;
    Ref<ICoreWebView2HttpHeadersCollectionIterator> iterator;
    if (SUCCEEDED(request->get_Headers(headers.out())) && headers &&
        SUCCEEDED(headers->GetIterator(iterator.out())) && iterator) {
        BOOL more = FALSE;
        while (SUCCEEDED(iterator->get_HasCurrentHeader(&more)) && more) {
            LPWSTR name = nullptr, value = nullptr;
            // Names are stored in lower case, so the lookup of "origin" below works however the
            // browser wrote it. If a name occurs twice, the later value replaces the earlier one.
            if (SUCCEEDED(iterator->GetCurrentHeader(&name, &value)))
                call.headers[lower(take(name))] = take(value);
            // A failed step ends the loop, which could otherwise read the same header again
            // without end.
            if (FAILED(iterator->MoveNext(&more))) break;
        }
    }
    // A request without this header leaves the command's origin as it was initialized.
    if (auto origin = call.headers.find("origin"); origin != call.headers.end()) call.origin = origin->second;

    // The view's objects belong to the main thread: the body is read there,
    // the answer is put there and the last reference is dropped there, while
    // the command itself runs on the pool.
    struct Pending {
        Ref<ICoreWebView2WebResourceRequestedEventArgs> args;
        Ref<IStream> body;
        Ref<ICoreWebView2Deferral> deferral;
    };
    // Copying args adds a reference, so the event's arguments outlive the event. The other two
    // members are filled by the calls below.
    auto* made_pending = new Pending{args, {}, {}};
    // A request without content leaves the stream null, which read_body turns into an empty body.
    request->get_Content(made_pending->body.out());
    // Without a deferral the browser would treat the request as settled when the event returns,
    // before the command has an answer.
    args->GetDeferral(made_pending->deferral.out());
    Win32Platform& platform = m_platform;
    // The last copy may be dropped on a pool thread, so the deleter posts the deletion to the main
    // thread instead of releasing the COM references where it happens to run.
    std::shared_ptr<Pending> kept(made_pending, [&platform](Pending* pending) {
        platform.post_to_main([pending] { delete pending; });
    });
    // Runs on a pool thread and fetches the bytes through the main thread, returning what that
    // call returns. The stream is not rewound, so the body can be read in full once.
    call.read_body = [this, kept](std::size_t limit) -> Result<std::string> {
        return m_platform.call_on_main([&]() -> Result<std::string> {
            std::string bytes;
            IStream* stream = kept->body.get();
            if (!stream) return bytes;
            // Read in pieces of 64 KiB, so a body that is too large is refused after at most one
            // piece beyond the limit instead of being loaded whole.
            char chunk[64 * 1024];
            for (;;) {
                ULONG read = 0;
                HRESULT result = stream->Read(chunk, sizeof chunk, &read);
                if (FAILED(result))
                    return Error{"body",
                                 "İstek gövdesi okunamadı: " + system_message(static_cast<DWORD>(result))};
                bytes.append(chunk, read);
                // A body of exactly the limit is accepted. With 1 MiB, sixteen full pieces pass
                // and one more byte is refused.
                if (bytes.size() > limit)
                    return Error{"body", "İstek gövdesi çok büyük: en fazla " +
                                             std::to_string(limit / (1024 * 1024)) + " MiB gönderilebilir"};
                // S_FALSE means fewer bytes came than were asked for, and zero bytes mean the end;
                // both complete the body.
                if (result == S_FALSE || read == 0) return bytes;
            }
        });
    };
    call.finish = [this, kept, cors](const CommandReply& reply) {
        // The reply is copied into the task because the caller's object may be gone when the task
        // runs. The task also holds the pending request until it is done.
        m_platform.post_to_main([this, kept, cors, reply] {
            auto headers = cors;
            int status = 200;
            if (reply.status == ReplyStatus::Ok) {
                headers.emplace_back("Content-Type", "application/json");
            } else {
                // A refused command becomes 403 and other failures 400. Both carry their message
                // as plain text, while a success is sent as JSON.
                status = reply.status == ReplyStatus::Refused ? 403 : 400;
                headers.emplace_back("Content-Type", "text/plain; charset=utf-8");
            }
            if (auto made = response(status, headers, reply.body)) kept->args->put_Response(made.get());
            // Completed after the response has been put, since this is what lets the browser go
            // on. It happens even when no response could be made, so the page's request does not
            // wait forever.
            if (kept->deferral) kept->deferral->Complete();
        });
    };
    // From here the two functions inside the command keep the request alive. Once both are
    // destroyed and no posted answer remains, the pending objects are released.
    m_handlers.accept_command(std::move(call));
}

}  // namespace

// Creates the view and begins its startup. An error here covers what can be checked at once, such
// as the loader and the runtime; later failures reach the platform through fail_start.
Result<std::unique_ptr<Webview>> create_webview(Win32Platform& platform, HWND window,
                                                const WebviewSettings& settings, PageHandlers& handlers) {
    auto view = std::make_unique<WebView2View>(platform, window, settings, handlers);
    if (auto started = view->start(); !started) return started.error();
    // Just the owning pointer changes hands. The object keeps its address, which the callbacks
    // still waiting for WebView2 have captured.
    std::unique_ptr<Webview> made = std::move(view);
    return made;
}

}  // namespace kelvora::host::win32
