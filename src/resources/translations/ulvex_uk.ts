<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Посилання на застосунок</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>З’єднання</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Налаштування…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>Код неправильний або термін його дії минув.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Усі сервери…</translation>
    </message>
    <message id="action_autorun">
        <source>Launch at login</source>
        <translation>Автозапуск</translation>
    </message>
    <message id="action_back">
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message id="action_buy_vpn">
        <source>Buy VPN</source>
        <translation>Купити VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Закрити</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Скопіювати посилання на застосунок</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Скопіювати код доступу</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Скопіювати IP-адресу</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Скопіювати журнал</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Увійти</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Вийти з облікового запису</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Відкрити теку журналів</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Запам’ятати код</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Показати код доступу як QR-код</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>Зв'язка ключів залишилася заблокованою: підключитися можна, але пароль VPN не буде збережено після виходу.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Ви дійсно хочете вийти з облікового запису?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Не вдалося завантажити список серверів. Пробуємо знову…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Сертифікат сервісу відхилено, тому нічого не надіслано. Можливо, з'єднання перехоплюють.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>У роботі сервісу збій. Спробуйте пізніше.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Сеанс завершено: сервіс не продовжив його. Можливо, строк дії коду минув або його використовують на надто багатьох пристроях. Увійдіть знову.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Цьому користувачеві не дозволено керувати VPN-з’єднаннями на цьому комп’ютері.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>VPN-сервер не прийняв вхід. Спробуйте пізніше або зверніться до служби підтримки.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Не встановлено службу VPN, яку може використовувати Ulvex VPN. Установіть модуль strongSwan для NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN-сервер не зміг підтвердити свою автентичність, тому з’єднання не встановлено. Виберіть інше розташування.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>Зв'язка ключів заблокована, тому пароль VPN не вдалося прочитати. Розблокуйте зв'язку ключів, коли вона попросить, і підключіться знову.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Зв'язка ключів не запущена, тому пароль VPN не вдалося прочитати. Підключіться знову, щоб передати його заново для цього сеансу.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>VPN-сервер відхилив з’єднання. Виберіть інше розташування.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN-сервер відхилив з’єднання або не зміг підтвердити свою автентичність, тому з’єднання не встановлено. Виберіть інше розташування.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>Не вдалося прочитати пароль VPN зі сховища ключів. Розблокуйте сховище ключів і спробуйте ще раз.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>VPN-сервер не відповідає. Перевірте підключення до інтернету або виберіть інше розташування.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>Системну службу VPN не запущено. Запустіть її та спробуйте ще раз.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Автоматично запускати Ulvex VPN під час входу в систему.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Код доступу скопійовано</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Введіть код доступу.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Підключення…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Не вдалося підключитися. Перевірте підключення до інтернету та спробуйте ще раз.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>скопійовано</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>Не вдалося прочитати відповідь сервера. Спробуйте пізніше.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>Не вдалося підготувати запит. Спробуйте ще раз.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Сховати Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Введіть код доступу</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP-адресу скопійовано</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Журнал скопійовано</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>Немає підключення до інтернету. Перевірте мережу та спробуйте ще раз.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Вийти</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Код доступу буде підставлено автоматично під час наступного входу.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>Час очікування запиту минув. Спробуйте ще раз.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>Сервер недоступний. Спробуйте пізніше.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>Показати %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Підключення…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Відключення…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Крок %1 з 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Перепідключення…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Підтримка</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>Під час обробки запиту сталася помилка. Спробуйте пізніше.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Не вдалося змінити автозапуск: не вдалося записати файл автозапуску в %1.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Блокувати трафік, коли VPN вимкнено</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>Код містить неприпустимі символи. Введіть його знову.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Тип підключення</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Підключитися</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Журнал підключення</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Введіть дійсний код доступу, щоб продовжити.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Обране</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Обране: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Усі сервери</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Обирайте з 100+ серверів по всьому світу й користуйтеся VPN преміум-класу: висока швидкість і конфіденційність.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Зв'язка ключів недоступна: можна увійти й під'єднатися, але вхід не збережеться після виходу.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Ще немає коду доступу? Купіть його — і вже за кілька хвилин користуйтеся інтернетом безпечно.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Такого коду доступу не існує. Перевірте його та спробуйте ще раз.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>преміум</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Код задовгий для QR-коду. Скопіюйте його натомість.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Залишилося: %1 дн. %2 год.</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>захищено</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>безпечно</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Виберіть розташування</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Вибір сервера</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Користуйтеся інтернетом безпечно</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>не захищено</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Ваш код доступу</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Ваша IP-адреса</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Ваше розташування</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Сеанс завершився. Увійдіть знову.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Відключитися</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Сталася невідома помилка. Спробуйте ще раз.</translation>
    </message>
</context>
</TS>
