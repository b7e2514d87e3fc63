<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fa">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>پیوند برنامه</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>اتصال</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>در حال پیکربندی…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>کد نادرست است یا منقضی شده است.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>همه سرورها…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>اجرا هنگام ورود</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>بازگشت</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>خرید VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>بستن</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>کپی پیوند برنامه</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>کپی کد دسترسی</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>کپی نشانی IP</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>کپی گزارش</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>ورود</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>خروج از حساب</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>باز کردن پوشهٔ گزارش‌ها</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>به خاطر سپردن کد</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>نمایش کد دسترسی به‌صورت کد QR</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>لغو</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>جاکلید قفل ماند: می‌توانید وصل شوید، اما گذرواژهٔ VPN پس از خروج به خاطر سپرده نمی‌شود.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>آیا مطمئن هستید که می‌خواهید از حساب خارج شوید؟</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>فهرست سرورها بارگیری نشد. دوباره تلاش می‌کنیم…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>گواهی سرویس رد شد، بنابراین چیزی ارسال نشد. ممکن است کسی اتصال را شنود کند.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>سرویس با مشکل روبه‌رو است. لطفاً بعداً دوباره امتحان کنید.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>نشست شما پایان یافت: سرویس آن را تمدید نکرد. ممکن است کد منقضی شده باشد یا روی دستگاه‌های زیادی استفاده شود. لطفاً دوباره وارد شوید.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>این کاربر اجازهٔ مدیریت اتصال‌های VPN را در این رایانه ندارد.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>سرور VPN ورود را نپذیرفت. لطفاً بعداً دوباره تلاش کنید یا با پشتیبانی تماس بگیرید.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>هیچ سرویس VPNی که Ulvex VPN بتواند از آن استفاده کند نصب نیست. لطفاً افزونهٔ strongSwan برای NetworkManager (network-manager-strongswan) را نصب کنید.</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>سرور VPN نتوانست هویت خود را ثابت کند، بنابراین اتصالی برقرار نشد. لطفاً مکان دیگری را امتحان کنید.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>جاکلید قفل است، بنابراین گذرواژهٔ VPN خوانده نشد. لطفاً هنگام درخواست، قفل جاکلید را باز کنید و دوباره وصل شوید.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>هیچ جاکلیدی در حال اجرا نیست، بنابراین گذرواژهٔ VPN خوانده نشد. لطفاً دوباره وصل شوید تا برای این نشست از نو وارد شود.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>سرور VPN اتصال را رد کرد. لطفاً مکان دیگری را امتحان کنید.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>سرور VPN اتصال را رد کرد یا نتوانست هویت خود را ثابت کند، بنابراین اتصالی برقرار نشد. لطفاً مکان دیگری را امتحان کنید.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>گذرواژهٔ VPN از جاکلیدی خوانده نشد. لطفاً قفل جاکلیدی را باز کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>سرور VPN پاسخ نمی‌دهد. لطفاً اتصال اینترنت خود را بررسی کنید یا مکان دیگری را امتحان کنید.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>سرویس VPN سیستم در حال اجرا نیست. لطفاً آن را اجرا کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>هنگام ورود به رایانه، Ulvex VPN به‌طور خودکار اجرا شود.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>کد دسترسی کپی شد</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>لطفاً کد دسترسی خود را وارد کنید.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>در حال اتصال…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>اتصال ممکن نیست. لطفاً اتصال اینترنت خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>کپی شد</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>پاسخ سرور خوانده نشد. لطفاً بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>درخواست آماده نشد. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>پنهان کردن Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>کد دسترسی را وارد کنید</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>نشانی IP کپی شد</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>گزارش کپی شد</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>اتصال اینترنت وجود ندارد. لطفاً شبکهٔ خود را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>خروج</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>دفعهٔ بعد که وارد می‌شوید، کد دسترسی شما به‌طور خودکار نوشته شود.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>مهلت درخواست به پایان رسید. لطفاً دوباره تلاش کنید.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>سرور در دسترس نیست. لطفاً بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>نمایش %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>در حال اتصال…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>در حال قطع اتصال…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>مرحلهٔ %1 از 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>در حال اتصال مجدد…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>پشتیبانی</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>هنگام پردازش درخواست مشکلی پیش آمد. لطفاً بعداً دوباره تلاش کنید.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>اجرا هنگام ورود تغییر نکرد: ورودی اجرای خودکار در %1 نوشته نشد.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>مسدود کردن ترافیک وقتی VPN خاموش است</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>کد شامل نویسه‌هایی است که نمی‌توانند بخشی از آن باشند. لطفاً دوباره آن را وارد کنید.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>نوع اتصال</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>اتصال</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>گزارش اتصال</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>برای ادامه، یک کد دسترسی معتبر وارد کنید.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>برگزیده‌ها</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>برگزیده: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>همهٔ سرورها</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>از میان 100+ سرور در سراسر جهان انتخاب کنید و از سرعت و حریم خصوصی ویژه لذت ببرید.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>هیچ جاکلیدی در دسترس نیست: می‌توانید وارد شوید و وصل شوید، اما ورود پس از خروج به خاطر سپرده نمی‌شود.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>هنوز کد دسترسی ندارید؟ یکی بخرید و در چند دقیقه با امنیت در وب بگردید.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>این کد دسترسی وجود ندارد. لطفاً آن را بررسی کنید و دوباره تلاش کنید.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>ویژه</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>این کد برای نمایش به‌صورت کد QR بیش از حد طولانی است. به‌جای آن، آن را کپی کنید.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>زمان باقی‌مانده: %1 روز %2 ساعت</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>امن</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>با امنیت</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>انتخاب مکان</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>انتخاب سرور</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>تنظیمات</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>با امنیت در وب بگردید</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>ناامن</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>کد دسترسی شما</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>نشانی IP شما</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>مکان شما</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>نشست شما منقضی شده است. لطفاً دوباره وارد شوید.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>قطع اتصال</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>خطای ناشناخته‌ای رخ داد. لطفاً دوباره تلاش کنید.</translation>
    </message>
</context>
</TS>
