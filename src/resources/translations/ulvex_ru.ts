<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru">
<context>
    <name></name>
    <message id="Connect-App-link">
        <source>App link</source>
        <translation>Ссылка на приложение</translation>
    </message>
    <message id="Connect-Connection">
        <source>Connection</source>
        <translation>Соединение</translation>
    </message>
    <message id="ConnectProgressBar-Configurating">
        <source>Configuring…</source>
        <translation>Настройка…</translation>
    </message>
    <message id="SettingsController-The-code-is-incorrect-or-has-ex">
        <source>The code is incorrect or has expired.</source>
        <translation>Код неверен или срок его действия истёк.</translation>
    </message>
    <message id="action_all_servers">
        <source>All servers…</source>
        <translation>Все серверы…</translation>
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
        <translation>Купить VPN</translation>
    </message>
    <message id="action_close">
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message id="action_copy_app_link">
        <source>Copy app link</source>
        <translation>Скопировать ссылку на приложение</translation>
    </message>
    <message id="action_copy_code">
        <source>Copy access code</source>
        <translation>Скопировать код доступа</translation>
    </message>
    <message id="action_copy_ip">
        <source>Copy IP address</source>
        <translation>Скопировать IP-адрес</translation>
    </message>
    <message id="action_copy_log">
        <source>Copy log</source>
        <translation>Скопировать журнал</translation>
    </message>
    <message id="action_login">
        <source>Log in</source>
        <translation>Войти</translation>
    </message>
    <message id="action_logout">
        <source>Log out</source>
        <translation>Выйти из аккаунта</translation>
    </message>
    <message id="action_open_log_folder">
        <source>Open log folder</source>
        <translation>Открыть папку журналов</translation>
    </message>
    <message id="action_remember">
        <source>Remember code</source>
        <translation>Запомнить код</translation>
    </message>
    <message id="action_show_qr">
        <source>Show access code as QR code</source>
        <translation>Показать код доступа в виде QR-кода</translation>
    </message>
    <message id="aler_cancel">
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message id="alert_keyring_stayed_locked">
        <source>The keyring stayed locked: you can connect, but the VPN password will not be remembered after you quit.</source>
        <translation>Связка ключей осталась заблокированной: подключиться можно, но пароль VPN не будет сохранён после выхода.</translation>
    </message>
    <message id="alert_leave">
        <source>Are you sure you want to log out?</source>
        <translation>Вы действительно хотите выйти из аккаунта?</translation>
    </message>
    <message id="alert_server_list_unavailable">
        <source>The server list could not be loaded. Trying again…</source>
        <translation>Не удалось загрузить список серверов. Пробуем снова…</translation>
    </message>
    <message id="alert_service_certificate_refused">
        <source>The service's certificate was refused, so nothing was sent. Someone may be intercepting the connection.</source>
        <translation>Сертификат сервиса отклонён, поэтому ничего не отправлено. Возможно, соединение перехватывают.</translation>
    </message>
    <message id="alert_service_failing">
        <source>The service is having trouble. Please try again later.</source>
        <translation>В работе сервиса сбой. Повторите попытку позже.</translation>
    </message>
    <message id="alert_session_ended">
        <source>Your session has ended: the service did not renew it. The code may have expired or be in use on too many devices. Please log in again.</source>
        <translation>Сеанс завершён: сервис не продлил его. Возможно, срок действия кода истёк или он используется на слишком многих устройствах. Войдите снова.</translation>
    </message>
    <message id="alert_tunnel_access_denied">
        <source>This user may not manage VPN connections on this computer.</source>
        <translation>Этому пользователю не разрешено управлять VPN-подключениями на этом компьютере.</translation>
    </message>
    <message id="alert_tunnel_authentication_failed">
        <source>The VPN server did not accept the sign-in. Please try again later or contact support.</source>
        <translation>VPN-сервер не принял вход. Повторите попытку позже или обратитесь в поддержку.</translation>
    </message>
    <message id="alert_tunnel_backend_missing">
        <source>No VPN service that Ulvex VPN can use is installed. Please install NetworkManager's strongSwan plugin (network-manager-strongswan).</source>
        <translation>Не установлена служба VPN, которую может использовать Ulvex VPN. Установите модуль strongSwan для NetworkManager (network-manager-strongswan).</translation>
    </message>
    <message id="alert_tunnel_certificate_rejected">
        <source>The VPN server could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN-сервер не смог подтвердить свою подлинность, поэтому подключение не установлено. Выберите другое местоположение.</translation>
    </message>
    <message id="alert_tunnel_keyring_locked">
        <source>The keyring is locked, so the VPN password could not be read. Please unlock the keyring when it asks, and connect again.</source>
        <translation>Связка ключей заблокирована, поэтому пароль VPN не удалось прочитать. Разблокируйте связку ключей, когда она попросит, и подключитесь снова.</translation>
    </message>
    <message id="alert_tunnel_keyring_missing">
        <source>No keyring is running, so the VPN password could not be read. Please connect again to enter it anew for this session.</source>
        <translation>Связка ключей не запущена, поэтому пароль VPN не удалось прочитать. Подключитесь снова, чтобы передать его заново для этого сеанса.</translation>
    </message>
    <message id="alert_tunnel_refused">
        <source>The VPN server refused the connection. Please try another location.</source>
        <translation>VPN-сервер отклонил подключение. Выберите другое местоположение.</translation>
    </message>
    <message id="alert_tunnel_refused_or_unverified">
        <source>The VPN server refused the connection or could not prove its identity, so no connection was made. Please try another location.</source>
        <translation>VPN-сервер отклонил подключение или не смог подтвердить свою подлинность, поэтому подключение не установлено. Выберите другое местоположение.</translation>
    </message>
    <message id="alert_tunnel_secret_unavailable">
        <source>The VPN password could not be read from the keyring. Please unlock the keyring and try again.</source>
        <translation>Не удалось прочитать пароль VPN из связки ключей. Разблокируйте связку ключей и повторите попытку.</translation>
    </message>
    <message id="alert_tunnel_server_unreachable">
        <source>The VPN server does not answer. Please check your internet connection or try another location.</source>
        <translation>VPN-сервер не отвечает. Проверьте подключение к интернету или выберите другое местоположение.</translation>
    </message>
    <message id="alert_tunnel_service_unavailable">
        <source>The system's VPN service is not running. Please start it and try again.</source>
        <translation>Системная служба VPN не запущена. Запустите её и повторите попытку.</translation>
    </message>
    <message id="app_name">
        <source>Ulvex VPN</source>
        <translation>Ulvex VPN</translation>
    </message>
    <message id="autorun_hint">
        <source>Start Ulvex VPN automatically when you log in to your computer.</source>
        <translation>Автоматически запускать Ulvex VPN при входе в систему.</translation>
    </message>
    <message id="code_copied">
        <source>Access code copied</source>
        <translation>Код доступа скопирован</translation>
    </message>
    <message id="code_is_empty">
        <source>Please enter your access code.</source>
        <translation>Введите код доступа.</translation>
    </message>
    <message id="connecting">
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message id="connection_error">
        <source>Unable to connect. Please check your internet connection and try again.</source>
        <translation>Не удалось подключиться. Проверьте подключение к интернету и повторите попытку.</translation>
    </message>
    <message id="copied">
        <source>copied</source>
        <translation>скопирована</translation>
    </message>
    <message id="error_parsing_json">
        <source>The server's response could not be read. Please try again later.</source>
        <translation>Не удалось прочитать ответ сервера. Повторите попытку позже.</translation>
    </message>
    <message id="error_serialization_json">
        <source>The request could not be prepared. Please try again.</source>
        <translation>Не удалось подготовить запрос. Повторите попытку.</translation>
    </message>
    <message id="hide">
        <source>Hide Ulvex VPN</source>
        <translation>Скрыть Ulvex VPN</translation>
    </message>
    <message id="hint_activation_code">
        <source>Enter access code</source>
        <translation>Введите код доступа</translation>
    </message>
    <message id="ip_copied">
        <source>IP address copied</source>
        <translation>IP-адрес скопирован</translation>
    </message>
    <message id="logs_copied">
        <source>Log copied</source>
        <translation>Журнал скопирован</translation>
    </message>
    <message id="network_is_unavailable">
        <source>No internet connection. Please check your network and try again.</source>
        <translation>Нет подключения к интернету. Проверьте сеть и повторите попытку.</translation>
    </message>
    <message id="quit">
        <source>Quit</source>
        <translation>Выйти</translation>
    </message>
    <message id="remember_hint">
        <source>Fill in your access code automatically the next time you log in.</source>
        <translation>Код доступа будет подставлен автоматически при следующем входе.</translation>
    </message>
    <message id="request_timed_out">
        <source>The request timed out. Please try again.</source>
        <translation>Время ожидания запроса истекло. Повторите попытку.</translation>
    </message>
    <message id="server_is_unavailable">
        <source>The server is unavailable. Please try again later.</source>
        <translation>Сервер недоступен. Повторите попытку позже.</translation>
    </message>
    <message id="share_url">
        <source>https://ulvex.com/download</source>
        <translation>https://ulvex.com/download</translation>
    </message>
    <message id="show">
        <source>Show %1</source>
        <translation>Показать %1</translation>
    </message>
    <message id="status_connecting">
        <source>Connecting…</source>
        <translation>Подключение…</translation>
    </message>
    <message id="status_disconnecting">
        <source>Disconnecting…</source>
        <translation>Отключение…</translation>
    </message>
    <message id="status_formated_lable">
        <source>Step %1 of 2: %2</source>
        <translation>Шаг %1 из 2: %2</translation>
    </message>
    <message id="status_reconnecting">
        <source>Reconnecting…</source>
        <translation>Переподключение…</translation>
    </message>
    <message id="subscription_url">
        <source>https://ulvex.com/subscription</source>
        <translation>https://ulvex.com/subscription</translation>
    </message>
    <message id="support">
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message id="support_url">
        <source>https://ulvex.com/support</source>
        <translation>https://ulvex.com/support</translation>
    </message>
    <message id="technical_error_on_client_side">
        <source>Something went wrong while processing the request. Please try again later.</source>
        <translation>При обработке запроса произошла ошибка. Повторите попытку позже.</translation>
    </message>
    <message id="text_100+">
        <source>100+</source>
        <translation>100+</translation>
    </message>
    <message id="text_autorun_failed">
        <source>Launch at login could not be changed: the autostart entry in %1 could not be written.</source>
        <translation>Не удалось изменить автозапуск: не удалось записать файл автозапуска в %1.</translation>
    </message>
    <message id="text_block_traffic_when_off">
        <source>Block traffic when the VPN is off</source>
        <translation>Блокировать трафик, когда VPN выключен</translation>
    </message>
    <message id="text_code_control_characters">
        <source>The code contains characters that cannot be part of it. Please type it again.</source>
        <translation>Код содержит недопустимые символы. Введите его заново.</translation>
    </message>
    <message id="text_connection_type">
        <source>Connection type</source>
        <translation>Тип подключения</translation>
    </message>
    <message id="text_coonnect">
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message id="text_coonnection_log">
        <source>Connection log</source>
        <translation>Журнал подключения</translation>
    </message>
    <message id="text_enter_code">
        <source>Enter a valid access code to continue.</source>
        <translation>Введите действующий код доступа, чтобы продолжить.</translation>
    </message>
    <message id="text_favorite">
        <source>Favorites</source>
        <translation>Избранное</translation>
    </message>
    <message id="text_favourite_server">
        <source>Favorite: %1</source>
        <translation>Избранное: %1</translation>
    </message>
    <message id="text_free">
        <source>All servers</source>
        <translation>Все серверы</translation>
    </message>
    <message id="text_launch_description">
        <source>Choose from 100+ servers worldwide and enjoy premium speed and privacy.</source>
        <translation>Выбирайте из 100+ серверов по всему миру и пользуйтесь VPN премиум-класса: высокая скорость и конфиденциальность.</translation>
    </message>
    <message id="text_login_not_kept">
        <source>No keyring is available: you can log in and connect, but the login will not be remembered after you quit.</source>
        <translation>Связка ключей недоступна: можно войти и подключиться, но вход не сохранится после выхода.</translation>
    </message>
    <message id="text_login_try_description">
        <source>Don't have an access code yet? Buy one and start browsing safely in minutes.</source>
        <translation>Ещё нет кода доступа? Купите его и уже через пару минут пользуйтесь интернетом безопасно.</translation>
    </message>
    <message id="text_no_such_key_exists">
        <source>This access code does not exist. Please check it and try again.</source>
        <translation>Такого кода доступа не существует. Проверьте его и повторите попытку.</translation>
    </message>
    <message id="text_premium">
        <source>premium</source>
        <translation>премиум</translation>
    </message>
    <message id="text_qr_code_too_long">
        <source>This code is too long to show as a QR code. Copy it instead.</source>
        <translation>Код слишком длинный для QR-кода. Скопируйте его вместо этого.</translation>
    </message>
    <message id="text_remaining">
        <source>Time left: %1 d %2 h</source>
        <translation>Осталось: %1 дн. %2 ч.</translation>
    </message>
    <message id="text_secured">
        <source>secured</source>
        <translation>защищено</translation>
    </message>
    <message id="text_securily">
        <source>securely</source>
        <translation>безопасно</translation>
    </message>
    <message id="text_select_location">
        <source>Select location</source>
        <translation>Выберите локацию</translation>
    </message>
    <message id="text_select_server">
        <source>Select server</source>
        <translation>Выбор сервера</translation>
    </message>
    <message id="text_settings">
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
    <message id="text_surf_the_web_securily">
        <source>Surf the web securely</source>
        <translation>Пользуйтесь интернетом безопасно</translation>
    </message>
    <message id="text_unsecured">
        <source>unsecured</source>
        <translation>не защищено</translation>
    </message>
    <message id="text_your_code">
        <source>Your access code</source>
        <translation>Ваш код доступа</translation>
    </message>
    <message id="text_your_ip_address">
        <source>Your IP address</source>
        <translation>Ваш IP-адрес</translation>
    </message>
    <message id="text_your_location_label">
        <source>Your location</source>
        <translation>Ваше местоположение</translation>
    </message>
    <message id="token_is_dead">
        <source>Your session has expired. Please log in again.</source>
        <translation>Сеанс истёк. Войдите снова.</translation>
    </message>
    <message id="turn_off">
        <source>Disconnect</source>
        <translation>Отключиться</translation>
    </message>
    <message id="unknown_error">
        <source>An unknown error occurred. Please try again.</source>
        <translation>Произошла неизвестная ошибка. Повторите попытку.</translation>
    </message>
</context>
</TS>
