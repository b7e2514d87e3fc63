<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>رابط التطبيق</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>الاتصال</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>جارٍ الإعداد…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>الرمز غير صحيح أو انتهت صلاحيته.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>كل الخوادم…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>التشغيل عند تسجيل الدخول</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>رجوع</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>شراء VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>إغلاق</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>نسخ رابط التطبيق</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>نسخ رمز الوصول</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>نسخ عنوان IP</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>نسخ السجل</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>تسجيل الدخول</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>تسجيل الخروج</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>فتح مجلد السجلات</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>تذكّر الرمز</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>عرض رمز الوصول كرمز QR</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>إلغاء</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>بقيت سلسلة المفاتيح مقفلة: يمكنك الاتصال، لكن كلمة مرور VPN لن تُحفظ بعد الخروج.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>هل أنت متأكد من أنك تريد تسجيل الخروج؟</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>تعذّر تحميل قائمة الخوادم. تجري المحاولة مجددًا…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>رُفضت شهادة الخدمة، لذا لم يُرسَل شيء. ربما يعترض أحدهم الاتصال.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>تواجه الخدمة مشكلة. يُرجى المحاولة لاحقًا.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>انتهت جلستك: لم تجدّدها الخدمة. ربما انتهت صلاحية الرمز أو يُستخدم على أجهزة كثيرة. يُرجى تسجيل الدخول مجددًا.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>لا يُسمح لهذا المستخدم بإدارة اتصالات VPN على هذا الحاسوب.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>لم يقبل خادم VPN تسجيل الدخول. يُرجى المحاولة لاحقًا أو التواصل مع الدعم.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>لا توجد خدمة VPN مثبّتة يمكن لـ Ulvex VPN استخدامها. يُرجى تثبيت إضافة strongSwan الخاصة بـ NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>تعذّر على خادم VPN إثبات هويته، لذا لم يُنشأ أي اتصال. يُرجى تجربة موقع آخر.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>سلسلة المفاتيح مقفلة، لذا تعذّرت قراءة كلمة مرور VPN. يُرجى فتح قفل سلسلة المفاتيح عندما تطلب ذلك، ثم الاتصال مجددًا.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>لا توجد سلسلة مفاتيح قيد التشغيل، لذا تعذّرت قراءة كلمة مرور VPN. يُرجى الاتصال مجددًا لإدخالها من جديد لهذه الجلسة.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>رفض خادم VPN الاتصال. يُرجى تجربة موقع آخر.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>رفض خادم VPN الاتصال أو تعذّر عليه إثبات هويته، لذا لم يُنشأ أي اتصال. يُرجى تجربة موقع آخر.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>تعذّرت قراءة كلمة مرور VPN من حلقة المفاتيح. يُرجى فتح قفل حلقة المفاتيح والمحاولة مجددًا.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>خادم VPN لا يستجيب. يُرجى التحقق من اتصالك بالإنترنت أو تجربة موقع آخر.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>خدمة VPN في النظام لا تعمل. يُرجى تشغيلها والمحاولة مجددًا.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>تشغيل Ulvex VPN تلقائيًا عند تسجيل الدخول إلى حاسوبك.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>تم نسخ رمز الوصول</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>يُرجى إدخال رمز الوصول.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>جارٍ الاتصال…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>تعذّر الاتصال. يُرجى التحقق من اتصالك بالإنترنت والمحاولة مجددًا.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>نُسخ</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>تعذّرت قراءة ردّ الخادم. يُرجى المحاولة لاحقًا.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>تعذّر تجهيز الطلب. يُرجى المحاولة مجددًا.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>إخفاء Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>أدخل رمز الوصول</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>تم نسخ عنوان IP</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>تم نسخ السجل</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>لا يوجد اتصال بالإنترنت. يُرجى التحقق من شبكتك والمحاولة مجددًا.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>إنهاء</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>ملء رمز الوصول تلقائيًا عند تسجيل الدخول في المرة القادمة.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>انتهت مهلة الطلب. يُرجى المحاولة مجددًا.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>الخادم غير متاح. يُرجى المحاولة لاحقًا.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>إظهار %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>جارٍ الاتصال…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>جارٍ قطع الاتصال…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>الخطوة %1 من 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>جارٍ إعادة الاتصال…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>الدعم</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>حدث خطأ أثناء معالجة الطلب. يُرجى المحاولة لاحقًا.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>تعذّر تغيير التشغيل عند تسجيل الدخول: تعذّرت كتابة مدخل التشغيل التلقائي في %1.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>حظر حركة المرور عندما تكون VPN متوقفة</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>يحتوي الرمز على محارف لا يمكن أن تكون جزءًا منه. يُرجى كتابته مجددًا.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>نوع الاتصال</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>اتصال</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>سجل الاتصال</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>أدخل رمز وصول صالحًا للمتابعة.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>المفضلة</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>المفضلة: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>كل الخوادم</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>اختر من بين 100+ خادم حول العالم واستمتع بسرعة وخصوصية مميزة.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>لا تتوفر سلسلة مفاتيح: يمكنك تسجيل الدخول والاتصال، لكن لن يُحفظ تسجيل الدخول بعد الخروج.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>ليس لديك رمز وصول بعد؟ اشترِ واحدًا وتصفّح بأمان خلال دقائق.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>رمز الوصول هذا غير موجود. يُرجى التحقق منه والمحاولة مجددًا.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>مميزة</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>هذا الرمز أطول من أن يُعرض كرمز QR. انسخه بدلًا من ذلك.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>الوقت المتبقي: %1 يوم %2 ساعة</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>آمن</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>بأمان</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>اختر الموقع</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>اختيار الخادم</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>الإعدادات</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>تصفّح الويب بأمان</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>غير آمن</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>رمز الوصول الخاص بك</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>عنوان IP الخاص بك</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>موقعك</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>انتهت صلاحية جلستك. يُرجى تسجيل الدخول مجددًا.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>قطع الاتصال</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>حدث خطأ غير معروف. يُرجى المحاولة مجددًا.</translation>
    </message>
</context>
</TS>
